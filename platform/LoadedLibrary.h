#pragma once

// Libraries the program loads the first time it needs them, not at start:
// TLS (the mail client's STARTTLS) and libsodium (sealed secrets, signed
// files). Their headers give the types and constants; each function is
// looked up by name, in the library loaded by its soname.
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sodium.h>

namespace platform {

// The functions of libsodium the program calls; null when the library or
// one of them is missing, or it could not be initialised.
struct SodiumLibrary {
    decltype(&::randombytes_buf) randombytes_buf = nullptr;
    decltype(&::crypto_secretbox_easy) crypto_secretbox_easy = nullptr;
    decltype(&::crypto_secretbox_open_easy) crypto_secretbox_open_easy = nullptr;
    decltype(&::crypto_sign_verify_detached) crypto_sign_verify_detached = nullptr;
    decltype(&::sodium_memzero) sodium_memzero = nullptr;
};
const SodiumLibrary* LoadedSodium();

// The functions of the TLS library the sockets call (SSL_ctrl and
// SSL_CTX_ctrl stand for the library's macros over them); null when the
// library or one of them is missing.
struct TlsLibrary {
    decltype(&::TLS_client_method) TLS_client_method = nullptr;
    decltype(&::SSL_CTX_new) SSL_CTX_new = nullptr;
    decltype(&::SSL_CTX_free) SSL_CTX_free = nullptr;
    decltype(&::SSL_CTX_ctrl) SSL_CTX_ctrl = nullptr;
    decltype(&::SSL_CTX_set_verify) SSL_CTX_set_verify = nullptr;
    decltype(&::SSL_CTX_set_default_verify_paths) SSL_CTX_set_default_verify_paths = nullptr;
    decltype(&::SSL_CTX_load_verify_locations) SSL_CTX_load_verify_locations = nullptr;
    decltype(&::SSL_new) SSL_new = nullptr;
    decltype(&::SSL_free) SSL_free = nullptr;
    decltype(&::SSL_ctrl) SSL_ctrl = nullptr;
    decltype(&::SSL_get0_param) SSL_get0_param = nullptr;
    decltype(&::X509_VERIFY_PARAM_set1_ip_asc) X509_VERIFY_PARAM_set1_ip_asc = nullptr;
    decltype(&::SSL_set1_host) SSL_set1_host = nullptr;
    decltype(&::SSL_set_fd) SSL_set_fd = nullptr;
    decltype(&::SSL_connect) SSL_connect = nullptr;
    decltype(&::SSL_get_verify_result) SSL_get_verify_result = nullptr;
    decltype(&::SSL_shutdown) SSL_shutdown = nullptr;
    decltype(&::SSL_read) SSL_read = nullptr;
    decltype(&::SSL_write) SSL_write = nullptr;
    decltype(&::SSL_pending) SSL_pending = nullptr;
    decltype(&::SSL_get_error) SSL_get_error = nullptr;
};
const TlsLibrary* LoadedTls();

} // namespace platform
