#pragma once

#include <httplib.h>

#include <condition_variable>
#include <mutex>

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

namespace Engine::Testing {

// A key and its certificate, made for one test.
class TestCertificate {
public:
    TestCertificate(EVP_PKEY* key, X509* certificate);
    ~TestCertificate();
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    EVP_PKEY* key() const { return key_; }
    X509* certificate() const { return certificate_; }
    std::string Pem() const;

private:
    EVP_PKEY* key_;
    X509* certificate_;
};

// A certificate authority of a test: trust its Pem and it vouches for the server certificates it issues.
class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(std::string_view commonName = "Tollmere Test CA");

    std::string Pem() const { return root_->Pem(); }
    // A server certificate for the given names ("127.0.0.1" becomes an IP entry, others DNS entries),
    // valid from `fromDays` to `toDays` days around now.
    std::unique_ptr<TestCertificate> Issue(const std::vector<std::string>& names, int fromDays = -1,
                                           int toDays = 30) const;
    // One that no authority vouches for.
    static std::unique_ptr<TestCertificate> SelfSigned(const std::vector<std::string>& names);

private:
    std::unique_ptr<TestCertificate> root_;
};

// An HTTP (or HTTPS) server on 127.0.0.1 and a port the system picks. Add handlers to server(), then
// Start(); the destructor stops it.
class LocalHttpServer {
public:
    LocalHttpServer();
    explicit LocalHttpServer(const TestCertificate& certificate);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return *server_; }
    void Start();
    void Stop();
    int port() const { return port_; }
    // The scheme, 127.0.0.1 and the port, followed by `path`.
    std::string Url(std::string_view path = "/") const;
    std::string UrlForHost(std::string_view host, std::string_view path = "/") const;

private:
    std::unique_ptr<httplib::Server> server_;
    bool tls_ = false;
    int port_ = 0;
    std::thread thread_;
};

// Holds server handlers until the test opens it (or a few seconds pass), so that a stalled answer
// still ends before its server stops. Opening is final.
class HandlerGate {
public:
    ~HandlerGate() { Open(); }
    void Wait();
    void Open();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool open_ = false;
};

// Serves `path` with a four-byte body whose second half waits for the gate.
void AddTrickle(LocalHttpServer& server, const std::string& path, HandlerGate& gate);

// A port on 127.0.0.1 where nothing listens (bound, then released).
int UnusedLocalPort();

}  // namespace Engine::Testing
