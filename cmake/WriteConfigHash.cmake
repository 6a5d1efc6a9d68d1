# Writes the source of the shipped configuration's digest: -DINPUT=<config.json> -DOUTPUT=<file.cpp>.
# The digest is the MD5 of the file's bytes, the UTF-8 text the SDK reads.
file(MD5 "${INPUT}" hash)
file(WRITE "${OUTPUT}.new" "// Generated from the shipped configuration at build time.
#include \"sdk/foundation/config/ConfigHash.h\"

namespace Vantorin::Data::Config {
const char* const ConfigHash::HashValue = \"${hash}\";
}  // namespace Vantorin::Data::Config
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
