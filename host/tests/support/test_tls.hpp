// A certificate authority and a server certificate for 127.0.0.1, made
// afresh for each test run in a private folder, so that the downloader is
// tested against real TLS without trusting anything beyond the test.
#pragma once

#include <string>

namespace lumora::testing {

struct TestCertificates {
    std::string folder;
    std::string ca_file;    // the authority's certificate (PEM)
    std::string cert_file;  // the server's certificate, signed by it
    std::string key_file;   // the server's private key
};

// Throws std::runtime_error when OpenSSL fails.
TestCertificates make_test_certificates();

}  // namespace lumora::testing
