/*
 * Fills tables of function pointers from libraries opened at run time. Each table is built at the
 * first request by one Loader, which remembers whether any lookup failed, and is handed out only
 * when complete. Callers therefore check a single pointer for null instead of each function.
 */
#include "platform/LoadedLibrary.h"

#include <dlfcn.h>

#include <memory>

namespace platform {

namespace {

// Looks each function up in the library and the libraries it needs; the
// library stays loaded for the rest of the run.
class Loader {
public:
    // RTLD_NOW makes a library with unresolved symbols fail here, not at a later call; RTLD_LOCAL
    // keeps its symbols from other libraries.
    explicit Loader(const char* soname) : m_handle(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}
    template <typename F>
    void operator()(F& function, const char* name)
    {
        function = m_handle ? reinterpret_cast<F>(::dlsym(m_handle, name)) : nullptr;
        // One failed lookup keeps this false, whatever succeeds after it.
        m_complete = m_complete && function;
    }
    [[nodiscard]] bool Complete() const { return m_handle && m_complete; }

private:
    void* m_handle;
    bool m_complete = true;
};

std::unique_ptr<SodiumLibrary> loadSodium()
{
    auto lib = std::make_unique<SodiumLibrary>();
    Loader load(VELMORA_SODIUM_LIBRARY);
    // decltype only takes the type, so this creates no link-time need for the library.
    decltype(&::sodium_init) init = nullptr;
    load(init, "sodium_init");
    load(lib->randombytes_buf, "randombytes_buf");
    load(lib->crypto_secretbox_easy, "crypto_secretbox_easy");
    load(lib->crypto_secretbox_open_easy, "crypto_secretbox_open_easy");
    load(lib->crypto_sign_verify_detached, "crypto_sign_verify_detached");
    load(lib->sodium_memzero, "sodium_memzero");
    // Complete comes first because init may be null. sodium_init gives 0, or 1 when already
    // initialised, and -1 on failure, so only negative values count.
    if (!load.Complete() || init() < 0)
        return nullptr;
    return lib;
}

std::unique_ptr<TlsLibrary> loadTls()
{
    auto lib = std::make_unique<TlsLibrary>();
    Loader load(VELMORA_TLS_LIBRARY);
    load(lib->TLS_client_method, "TLS_client_method");
    load(lib->SSL_CTX_new, "SSL_CTX_new");
    load(lib->SSL_CTX_free, "SSL_CTX_free");
    load(lib->SSL_CTX_ctrl, "SSL_CTX_ctrl");
    load(lib->SSL_CTX_set_verify, "SSL_CTX_set_verify");
    load(lib->SSL_CTX_set_default_verify_paths, "SSL_CTX_set_default_verify_paths");
    load(lib->SSL_CTX_load_verify_locations, "SSL_CTX_load_verify_locations");
    load(lib->SSL_new, "SSL_new");
    load(lib->SSL_free, "SSL_free");
    load(lib->SSL_ctrl, "SSL_ctrl");
    load(lib->SSL_get0_param, "SSL_get0_param");
    load(lib->X509_VERIFY_PARAM_set1_ip_asc, "X509_VERIFY_PARAM_set1_ip_asc");
    load(lib->SSL_set1_host, "SSL_set1_host");
    load(lib->SSL_set_fd, "SSL_set_fd");
    load(lib->SSL_connect, "SSL_connect");
    load(lib->SSL_get_verify_result, "SSL_get_verify_result");
    load(lib->SSL_shutdown, "SSL_shutdown");
    load(lib->SSL_read, "SSL_read");
    load(lib->SSL_write, "SSL_write");
    load(lib->SSL_pending, "SSL_pending");
    load(lib->SSL_get_error, "SSL_get_error");
    if (!load.Complete())
        return nullptr;
    return lib;
}

} // namespace

const SodiumLibrary* LoadedSodium()
{
    // Initialised once, even with several threads calling. A failure is kept too: null stays null
    // for the rest of the run.
    static const std::unique_ptr<SodiumLibrary> lib = loadSodium();
    return lib.get();
}

const TlsLibrary* LoadedTls()
{
    static const std::unique_ptr<TlsLibrary> lib = loadTls();
    return lib.get();
}

} // namespace platform
