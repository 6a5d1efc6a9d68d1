/*
 * Runs one HTTP exchange to its end on the calling thread by driving a curl multi handle that
 * holds a single easy handle. Perform sets the options and loops; from inside that loop curl calls
 * OnHeader, OnBody and OnProgress, which fill the Exchange on Perform's stack and pass data on to
 * the caller's callbacks. Traffic moves lastActivity, which the loop compares with the stall
 * limit. Other threads reach in at two places: the added certificates, copied under a lock at the
 * start, and the TransferControl, whose Abort wakes the loop.
 */
#include "platform/net/HttpTransport.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <chrono>
#include <memory>

namespace Engine::Net {
namespace {

using Clock = std::chrono::steady_clock;

std::mutex& TrustMutex() {
    static std::mutex m;
    return m;
}
std::string& TrustPem() {
    static std::string pem;
    return pem;
}

// The static local runs curl's global setup once, and threads arriving meanwhile wait for it, so
// Perform may start on several threads at once.
void GlobalInit() {
    static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)code;
}

// State of one exchange, handed to the curl callbacks as their user pointer. It has to stay at one
// address until the transfer is over. The callbacks run on Perform's own thread, so it needs no
// lock.
struct Exchange {
    const TransferCallbacks* callbacks = nullptr;
    CURL* easy = nullptr;
    HttpHeaders headers;
    Clock::time_point lastActivity = Clock::now();
    // Minus one matches no real count, so the first progress call gets through even with nothing
    // sent or received.
    std::int64_t lastSent = -1;
    std::int64_t lastReceived = -1;
    std::string trustedPem;
};

long StatusOf(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

std::string Trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    while (end > begin &&
           (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    return std::string(text.substr(begin, end - begin));
}

// Gets one complete header line per call. "X-Time: 10:20\r\n" splits at the first colon only,
// giving "X-Time" and "10:20"; the empty line that ends a header block has no colon and is
// skipped.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    exchange.lastActivity = Clock::now();
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        exchange.headers.Clear();  // a new answer (after a redirect or an interim 100)
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        exchange.headers.Add(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return size * count;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    exchange.lastActivity = Clock::now();
    const std::size_t length = size * count;
    if (!exchange.callbacks->onBody) return length;
    BodyChunk chunk;
    chunk.statusCode = static_cast<int>(StatusOf(exchange.easy));
    curl_off_t expected = -1;
    curl_easy_getinfo(exchange.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
    chunk.expectedLength = expected;
    // The span points into curl's buffer, so a receiver must copy what it wants to keep beyond the
    // call.
    chunk.data = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data), length);
    // A count of 0 for a non-empty block makes curl stop with CURLE_WRITE_ERROR, which Classify
    // turns into WriteFailed.
    return exchange.callbacks->onBody(chunk) ? length : 0;
}

// curl calls repeatedly even when nothing moves, so unchanged counts are dropped. The caller's
// callback takes sent before received, the reverse of curl's order.
void ReportProgress(Exchange& exchange, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    if (dlnow == exchange.lastReceived && ulnow == exchange.lastSent) return;
    // Only upload progress counts as activity here, since received bytes already move the clock in
    // OnHeader and OnBody.
    if (ulnow != exchange.lastSent) exchange.lastActivity = Clock::now();
    exchange.lastReceived = dlnow;
    exchange.lastSent = ulnow;
    if (exchange.callbacks->onProgress) exchange.callbacks->onProgress(ulnow, ultotal, dlnow, dltotal);
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
    ReportProgress(*static_cast<Exchange*>(user), dltotal, dlnow, ultotal, ulnow);
    return 0;
}

// curl calls this once its own setup of the context is done, so the certificates join the trust
// store it loaded rather than replace it.
CURLcode OnSslContext(CURL*, void* sslContext, void* user) {
    const auto& pem = static_cast<Exchange*>(user)->trustedPem;
    if (pem.empty()) return CURLE_OK;
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    if (!bio) return CURLE_OUT_OF_MEMORY;
    // The read returns null at the end of the text, which ends the loop. The store takes its own
    // reference, so this one has to be freed.
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, certificate);
        X509_free(certificate);
    }
    return CURLE_OK;
}

// Codes not listed, such as too many redirects, become Other. HttpStatus does not come from here,
// because Perform derives it from the status code.
TransferError Classify(CURLcode code) {
    switch (code) {
        case CURLE_OK: return TransferError::None;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return TransferError::ConnectionFailed;
        case CURLE_OPERATION_TIMEDOUT: return TransferError::TimedOut;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_SSL_CLIENTCERT: return TransferError::Tls;
        case CURLE_ABORTED_BY_CALLBACK: return TransferError::Aborted;
        case CURLE_WRITE_ERROR: return TransferError::WriteFailed;
        default: return TransferError::Other;
    }
}

// A GET with a body is set up as a POST whose verb is then replaced. A replaced verb stays in
// force across redirects, whereas curl may turn its own POST into a GET after a 301, 302 or 303. A
// body given with HEAD is not sent.
void ApplyMethodAndBody(CURL* easy, const TransferRequest& request) {
    const std::string& method = request.method;
    const bool hasBody = request.body.has_value();
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && !hasBody) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        if (hasBody || method == "POST") {
            // Null post data would make curl fetch the body through a read callback, so an empty
            // body points at this one byte with size 0.
            static const char empty = 0;
            const auto* data =
                hasBody && !request.body->empty() ? reinterpret_cast<const char*>(request.body->data()) : &empty;
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(hasBody ? request.body->size() : 0));
            // curl keeps the pointer without copying, so the request's body must stay unchanged
            // until the exchange is over.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data);
        }
        if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
}

// In curl's list "Name;" sends the header with an empty value, while "Name:" removes one that curl
// would add itself. The caller frees the list.
curl_slist* BuildHeaders(const TransferRequest& request) {
    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers.Entries())
        list = curl_slist_append(list, (name + (value.empty() ? ";" : ": " + value)).c_str());
    // Only what the caller asked for: no form content type or 100-continue of curl's own.
    if (!request.headers.Contains("Content-Type")) list = curl_slist_append(list, "Content-Type:");
    if (!request.headers.Contains("Expect")) list = curl_slist_append(list, "Expect:");
    return list;
}

}  // namespace

void TransferControl::Abort() {
    // The flag comes first: if no handle is registered yet, Perform still sees it in its early
    // check or in the loop. It is never cleared, so a later exchange with the same control ends as
    // aborted too.
    aborted_.store(true);
    std::lock_guard lock(mutex_);
    if (waker_) curl_multi_wakeup(static_cast<CURLM*>(waker_));
}

void HttpTransport::SetAdditionalTrustedCertificates(std::string pem) {
    std::lock_guard lock(TrustMutex());
    TrustPem() = std::move(pem);
}

TransferResult HttpTransport::Perform(const TransferRequest& request, const TransferCallbacks& callbacks,
                                      TransferControl* control) {
    GlobalInit();
    TransferResult result;
    if (control && control->IsAborted()) {
        result.error = TransferError::Aborted;
        result.errorMessage = "The request was aborted.";
        return result;
    }

    Exchange exchange;
    exchange.callbacks = &callbacks;
    {
        std::lock_guard lock(TrustMutex());
        exchange.trustedPem = TrustPem();
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easyHandle(curl_easy_init(), curl_easy_cleanup);
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multiHandle(curl_multi_init(), curl_multi_cleanup);
    if (!easyHandle || !multiHandle) {
        result.error = TransferError::Other;
        result.errorMessage = "The HTTP transport could not be initialised.";
        return result;
    }
    CURL* easy = easyHandle.get();
    exchange.easy = easy;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, request.allowFileUrls ? "http,https,file" : "http,https");
    // Kept apart from the line above so that allowFileUrls covers the first URL only.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 20L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeoutMs > 0 ? request.timeoutMs : 0L);
    // With neither limit given, curl's default connect timeout of 300 seconds stays in force.
    if (request.stallTimeoutMs > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.stallTimeoutMs);
    else if (request.timeoutMs > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &exchange);
    if (request.decompress) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &exchange);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    ApplyMethodAndBody(easy, request);
    // curl keeps a pointer to the list, so it has to live until the loop is over.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(BuildHeaders(request), curl_slist_free_all);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList.get());

    CURLM* multi = multiHandle.get();
    curl_multi_add_handle(multi, easy);
    if (control) {
        std::lock_guard lock(control->mutex_);
        control->waker_ = multi;
    }
    // A multi handle around the one easy handle, so an abort wakes the wait at once and a stall is
    // measured in milliseconds rather than curl's whole seconds.
    CURLcode code = CURLE_OK;
    bool finished = false, aborted = false, stalled = false;
    exchange.lastActivity = Clock::now();
    while (true) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                finished = true;
            }
        }
        // Completion is tested before the abort, so a transfer that ended in the same round keeps
        // its real result.
        if (finished || running == 0) break;
        if (control && control->IsAborted()) {
            aborted = true;
            break;
        }
        // With a stall limit of 150 and a poll of at most 50 ms, silence is noticed roughly 150 to
        // 200 ms after the last activity.
        if (request.stallTimeoutMs > 0 &&
            Clock::now() - exchange.lastActivity > std::chrono::milliseconds(request.stallTimeoutMs)) {
            stalled = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    }
    if (control) {
        // This must happen before the multi handle is destroyed at return. Abort holds the same
        // lock while waking, so it cannot wake a freed handle.
        std::lock_guard lock(control->mutex_);
        control->waker_ = nullptr;
    }
    curl_multi_remove_handle(multi, easy);

    result.statusCode = static_cast<int>(StatusOf(easy));
    result.headers = std::move(exchange.headers);
    // Abort and stall leave code at CURLE_OK, so they are tested first or they would pass for
    // success.
    if (aborted) {
        result.error = TransferError::Aborted;
        result.errorMessage = "The request was aborted.";
    } else if (stalled) {
        result.error = TransferError::TimedOut;
        result.errorMessage = "Operation timed out after " + std::to_string(request.stallTimeoutMs) +
                              " milliseconds with no data received";
    } else if (code != CURLE_OK) {
        result.error = Classify(code);
        result.errorMessage = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    } else if (result.statusCode >= 400) {
        result.error = TransferError::HttpStatus;
        result.errorMessage = "The requested URL returned error: " + std::to_string(result.statusCode);
    } else {
        // The last counts may not have been reported yet; ReportProgress drops them if they were.
        // Unknown lengths of -1 become 0.
        curl_off_t dltotal = 0, dlnow = 0, ultotal = 0, ulnow = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &dlnow);
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &dltotal);
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &ulnow);
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_UPLOAD_T, &ultotal);
        ReportProgress(exchange, dltotal < 0 ? 0 : dltotal, dlnow, ultotal < 0 ? 0 : ultotal, ulnow);
    }
    // If the exchange broke off after a status had arrived, as with a cut-off body, status and
    // headers stay for the caller.
    if (result.error != TransferError::None && result.error != TransferError::HttpStatus && result.statusCode == 0)
        result.headers.Clear();
    return result;
}

}  // namespace Engine::Net
