#include "support/test_tls.hpp"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lumora::testing {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key new_key() {
    // EVP_EC_gen returns null when generation fails, which check turns into an exception.
    Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    check(key != nullptr, "key");
    return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The context names issuer and subject so that extension values such as "keyid:always" can
    // read the issuer's key identifier.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    // X509_add_ext keeps its own copy, so the built extension is freed right after.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Cert new_cert(EVP_PKEY* key, const char* common_name, long serial, X509* issuer,
              EVP_PKEY* issuer_key) {
    Cert cert(X509_new(), &X509_free);
    check(cert != nullptr, "certificate");
    // Version value 2 means X.509 v3, the version that carries extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour back, so small clock differences do not reject it, until a day ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
    // With no issuer the certificate signs itself: its own subject becomes its issuer and its own
    // key signs it.
    X509* signer = issuer != nullptr ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    // The subject key identifier must come before the authority key identifier; a self-signed
    // certificate takes the latter from its own, just added.
    add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
    add_extension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    if (issuer == nullptr) {
        add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        add_extension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1");
    }
    check(X509_sign(cert.get(), issuer_key != nullptr ? issuer_key : key, EVP_sha256()) > 0,
          "signature");
    return cert;
}

void write_pem(const std::string& path, X509* cert, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "w");
    check(file != nullptr, "file");
    // A null cert means the key is written instead, as an unencrypted private key.
    const bool ok = cert != nullptr ? PEM_write_X509(file, cert) == 1
                                    : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr,
                                                           nullptr) == 1;
    // The file is closed before the result is checked, so a failed write does not leave it open.
    std::fclose(file);
    check(ok, "PEM");
}

}  // namespace

TestCertificates make_test_certificates() {
    std::string pattern = "/tmp/lumora-test-tls-XXXXXX";
    // mkdtemp needs a writable, NUL-terminated buffer ending in XXXXXX, which it replaces in
    // place.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    check(mkdtemp(buffer.data()) != nullptr, "folder");
    TestCertificates out;
    out.folder = buffer.data();
    out.ca_file = out.folder + "/ca.pem";
    out.cert_file = out.folder + "/server.pem";
    out.key_file = out.folder + "/server.key";

    const Key ca_key = new_key();
    const Cert ca = new_cert(ca_key.get(), "Lumora Test CA", 1, nullptr, nullptr);
    const Key server_key = new_key();
    // Serials 1 and 2 keep the two certificates distinct; the server's issuer is the authority's
    // subject.
    const Cert server = new_cert(server_key.get(), "127.0.0.1", 2, ca.get(), ca_key.get());
    write_pem(out.ca_file, ca.get(), nullptr);
    write_pem(out.cert_file, server.get(), nullptr);
    write_pem(out.key_file, nullptr, server_key.get());
    return out;
}

}  // namespace lumora::testing
