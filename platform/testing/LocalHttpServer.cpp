/*
 * Builds throwaway certificates with OpenSSL and runs an httplib server on a loopback port, so
 * that client code can be tested over real HTTP or HTTPS connections. One builder makes authority,
 * issued and self-signed certificates; they differ in who signs and which extensions they carry. A
 * server binds first and then listens on its own thread, and its URLs are meaningful only after
 * Start has set the port. Stop ends the listener and joins the thread, and the destructor goes
 * through it too. A gate shared between a test and a handler can hold back part of an answer.
 */
#include "platform/testing/LocalHttpServer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace Engine::Testing {
namespace {

// Gives each certificate made in this process its own serial number; atomic, so certificates may
// be made on several threads.
std::atomic<long> serial{1};

// The caller owns the returned key.
EVP_PKEY* NewKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) throw std::runtime_error("could not make a test key");
    return key;
}

// The context names issuer and subject because some values are computed from them: "hash" for the
// subject key identifier needs the certificate's public key, which must therefore be set before
// the call. X509_add_ext stores a copy, so the local extension is freed here; -1 appends it at the
// end.
void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) throw std::runtime_error("could not make a certificate extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

X509* NewCertificate(EVP_PKEY* key, std::string_view commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority,
                     const std::vector<std::string>& names, int fromDays, int toDays) {
    X509* certificate = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial.fetch_add(1));
    // Both limits are offsets from the present in seconds: -1 day gives -86400, so validity began
    // yesterday. A negative toDays makes a certificate that has already expired.
    X509_gmtime_adj(X509_getm_notBefore(certificate), static_cast<long>(fromDays) * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate), static_cast<long>(toDays) * 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    const std::string cn(commonName);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    // Without an issuer the certificate names itself as issuer. Its subject name is copied on the
    // next line, so the common name has to be in place by now.
    X509* signer = issuer ? issuer : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(signer));
    if (authority) {
        AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE");
        std::string alternatives;
        for (const auto& n : names) {
            if (!alternatives.empty()) alternatives += ",";
            in_addr address{};
            alternatives += (inet_pton(AF_INET, n.c_str(), &address) == 1 ? "IP:" : "DNS:") + n;
        }
        if (!alternatives.empty()) AddExtension(certificate, signer, NID_subject_alt_name, alternatives.c_str());
        AddExtension(certificate, signer, NID_ext_key_usage, "serverAuth");
    }
    AddExtension(certificate, signer, NID_subject_key_identifier, "hash");
    // Signing comes last because the signature covers all the fields and extensions above; a later
    // change would invalidate it. With no issuer key the certificate's own key signs.
    if (!X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256()))
        throw std::runtime_error("could not sign a certificate");
    return certificate;
}

}  // namespace

// Takes ownership of both pointers; the destructor frees them, so callers must not.
TestCertificate::TestCertificate(EVP_PKEY* key, X509* certificate) : key_(key), certificate_(certificate) {}

TestCertificate::~TestCertificate() {
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}

std::string TestCertificate::Pem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate_);
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, which has no terminating zero, so the text is
    // copied by length before the BIO is freed.
    const long length = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<std::size_t>(length));
    BIO_free(bio);
    return pem;
}

TestCertificateAuthority::TestCertificateAuthority(std::string_view commonName) {
    EVP_PKEY* key = NewKey();
    root_ =
        std::make_unique<TestCertificate>(key, NewCertificate(key, commonName, nullptr, nullptr, true, {}, -1, 365));
}

std::unique_ptr<TestCertificate> TestCertificateAuthority::Issue(const std::vector<std::string>& names, int fromDays,
                                                                 int toDays) const {
    EVP_PKEY* key = NewKey();
    // The first name doubles as the common name, with "server" standing in for an empty list; the
    // full list goes into the alternative names.
    X509* certificate = NewCertificate(key, names.empty() ? "server" : names.front(), root_->certificate(),
                                       root_->key(), false, names, fromDays, toDays);
    return std::make_unique<TestCertificate>(key, certificate);
}

std::unique_ptr<TestCertificate> TestCertificateAuthority::SelfSigned(const std::vector<std::string>& names) {
    EVP_PKEY* key = NewKey();
    // No issuer and no authority flag: the certificate is signed by its own key yet marked
    // CA:FALSE.
    return std::make_unique<TestCertificate>(
        key, NewCertificate(key, "self-signed", nullptr, nullptr, false, names, -1, 30));
}

LocalHttpServer::LocalHttpServer() : server_(std::make_unique<httplib::Server>()) {}

LocalHttpServer::LocalHttpServer(const TestCertificate& certificate)
    : server_(std::make_unique<httplib::SSLServer>(certificate.certificate(), certificate.key())), tls_(true) {}

LocalHttpServer::~LocalHttpServer() { Stop(); }

void LocalHttpServer::Start() {
    // Binding happens on the caller's thread, so the port is known, and a failure can be thrown,
    // before the listener thread exists.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the local test server could not bind");
    // Listening blocks, hence the separate thread. The loop after it holds the caller until the
    // server is running, so neither a request nor Stop can come too early.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();
}

void LocalHttpServer::Stop() {
    // Makes Stop harmless before Start and when repeated, as when the destructor follows an
    // explicit Stop.
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

std::string LocalHttpServer::Url(std::string_view path) const { return UrlForHost("127.0.0.1", path); }

std::string LocalHttpServer::UrlForHost(std::string_view host, std::string_view path) const {
    return std::string(tls_ ? "https://" : "http://") + std::string(host) + ":" + std::to_string(port_) +
           std::string(path);
}

void HandlerGate::Wait() {
    std::unique_lock lock(mutex_);
    // The predicate lets a caller through at once if the gate is already open and ignores spurious
    // wakeups. The result of the wait is not used: after five seconds the handler simply goes on.
    wake_.wait_for(lock, std::chrono::seconds(5), [this] { return open_; });
}

void HandlerGate::Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    wake_.notify_all();
}

void AddTrickle(LocalHttpServer& server, const std::string& path, HandlerGate& gate) {
    // The handler keeps a reference to the gate, so the gate must outlive every request to this
    // path.
    server.server().Get(path, [&gate](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(4, "application/octet-stream",
                                 [&gate](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     // Each call sends two bytes and so advances the offset by
                                     // two: offset 0 sends "ab" at once, offset 2 waits and then
                                     // sends "cd", which completes the declared length of 4.
                                     if (offset == 2) gate.Wait();
                                     sink.write(offset < 2 ? "ab" : "cd", 2);
                                     return true;
                                 });
    });
}

// The port field stays zero, which asks the system to choose a free port; getsockname then reads
// back the choice.
int UnusedLocalPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace Engine::Testing
