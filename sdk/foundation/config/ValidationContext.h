#pragma once

#include "sdk/foundation/config/ConfigNode.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantorin {

enum class ValidationSeverity { Info = 0, Warning = 1, Error = 2, BuildBlockingError = 3 };

// One problem an asset reports about its settings; BuildBlockingError stops the build.
class ValidationResult {
public:
    ValidationResult(ValidationSeverity severity, std::string message)
        : severity_(severity), message_(std::move(message)) {}

    ValidationSeverity Severity() const { return severity_; }
    const std::string& Message() const { return message_; }

private:
    ValidationSeverity severity_;
    std::string message_;
};

// What the checks before a build look at: the project's assets that are not configuration nodes,
// then the nodes in use. Nodes not in use are never validated.
class ValidationContext {
public:
    using Asset = std::shared_ptr<IDataAsset>;

    // Either list may be absent (empty). An empty entry of the asset list is no node, so it stays.
    explicit ValidationContext(std::optional<std::vector<Asset>> allAssets = std::nullopt,
                               std::optional<std::vector<std::shared_ptr<ConfigNode>>> usedConfigNodes = std::nullopt);

    const std::vector<Asset>& AllAssets() const { return allAssets_; }
    const std::vector<std::shared_ptr<ConfigNode>>& UsedConfigNodes() const { return usedConfigNodes_; }
    const std::vector<Asset>& NonConfigAssets() const { return nonConfigAssets_; }
    const std::vector<Asset>& AssetsForValidation() const { return allAssets_; }

private:
    std::vector<Asset> allAssets_;
    std::vector<std::shared_ptr<ConfigNode>> usedConfigNodes_;
    std::vector<Asset> nonConfigAssets_;
};

// An asset that reports what is wrong with its settings; nothing when all is well.
class IPreBuildValidatedAsset {
public:
    virtual ~IPreBuildValidatedAsset() = default;
    virtual std::vector<ValidationResult> ValidatePrebuild() = 0;
};

// A project-wide check that sees the whole context.
class IConfigurationValidationExtension {
public:
    virtual ~IConfigurationValidationExtension() = default;
    virtual void Validate(const ValidationContext& validationContext) = 0;
};

// Adds one line to the validation report.
class IConfigurationValidationReportMetadataProvider {
public:
    virtual ~IConfigurationValidationReportMetadataProvider() = default;
    virtual std::string GetReportMetadataLine() = 0;
};

}  // namespace Vantorin
