// Test certificates with OpenSSL's C API. P-256 keys keep generation to a few
// milliseconds; certificates are valid from an hour ago for a day, enough for
// any run and tolerant of clock skew.
#include "tests/support/TestCertificateAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <stdexcept>

namespace vorel::test {

namespace {

// These deleters let the smart pointers below free OpenSSL objects when check() throws halfway
// through.
struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct FreeCertificate {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct FreeBio {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct FreeExtension {
    void operator()(X509_EXTENSION* extension) const { X509_EXTENSION_free(extension); }
};
using Key = std::unique_ptr<EVP_PKEY, FreeKey>;
using Certificate = std::unique_ptr<X509, FreeCertificate>;
using Bio = std::unique_ptr<BIO, FreeBio>;
using Extension = std::unique_ptr<X509_EXTENSION, FreeExtension>;

// Turns a failed OpenSSL call into an exception that names the step.
void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

Key makeKey()
{
    Key key(EVP_EC_gen("P-256"));
    check(bool(key), "EVP_EC_gen");
    return key;
}

// The value is in the notation of OpenSSL's configuration files, such as "critical,CA:FALSE".
void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // "hash" and "keyid" are worked out from the subject and issuer given here, so both need their
    // keys in place first.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()));
    // X509_add_ext() stores a copy, so the extension is still freed here; -1 appends it after the
    // others.
    check(extension && X509_add_ext(certificate, extension.get(), -1) == 1, "X509_add_ext");
}

// A certificate for `subjectKey` named `commonName`; self-signed when `issuer`
// is null, else a server certificate for `altNames`.
Certificate makeCertificate(
    EVP_PKEY* subjectKey, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, const std::string& altNames = {})
{
    Certificate certificate(X509_new());
    check(bool(certificate), "X509_new");
    X509* x = certificate.get();
    unsigned char serial[16];
    // Random serials keep certificates of one issuer apart without a counter.
    check(RAND_bytes(serial, sizeof serial) == 1, "RAND_bytes");
    serial[0] &= 0x7f; // positive
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    check(number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(x)), "serial number");
    BN_free(number);
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    check(X509_set_version(x, 2) == 1, "X509_set_version");
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    check(X509_set_pubkey(x, subjectKey) == 1, "X509_set_pubkey");
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(
        name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("vorel tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // The name is copied, so a self-signed certificate must have its subject complete before this
    // line.
    check(X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name) == 1, "X509_set_issuer_name");
    X509* signer = issuer ? issuer : x;
    addExtension(x, signer, NID_subject_key_identifier, "hash");
    if (issuer) {
        // Copies the issuer's subject key identifier, which the authority has because the line
        // above adds one to every certificate.
        addExtension(x, signer, NID_authority_key_identifier, "keyid:always");
        addExtension(x, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(x, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(x, signer, NID_ext_key_usage, "serverAuth");
        if (!altNames.empty())
            addExtension(x, signer, NID_subject_alt_name, altNames);
    } else {
        addExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Signing comes last, because the signature covers all the fields and extensions set above.
    // The call returns the signature's length, hence the test for more than zero.
    check(X509_sign(x, issuerKey, EVP_sha256()) > 0, "X509_sign");
    return certificate;
}

// Runs a PEM writer, which must return 1 on success, against a memory buffer.
std::string toPem(const std::function<int(BIO*)>& write)
{
    Bio bio(BIO_new(BIO_s_mem()));
    check(bio && write(bio.get()) == 1, "PEM write");
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    // The data still belongs to the BIO, so it is copied before the BIO is freed on return.
    return std::string(data, size_t(size));
}

} // namespace

// Defined here so that the header needs no OpenSSL types.
struct TestCertificateAuthority::Keys {
    Key key;
    Certificate certificate;
};

TestCertificateAuthority::TestCertificateAuthority()
    : m_keys(std::make_unique<Keys>())
{
    m_keys->key = makeKey();
    m_keys->certificate = makeCertificate(m_keys->key.get(), "vorel test authority", nullptr, m_keys->key.get());
    // Only the certificate goes to disk; the authority's private key stays in memory. m_dir
    // already exists, as members are built before this body runs.
    writeFile(caFilePath(), toPem([&](BIO* bio) { return PEM_write_bio_X509(bio, m_keys->certificate.get()); }));
}

// Must stand where Keys is complete, or the unique_ptr could not delete it.
TestCertificateAuthority::~TestCertificateAuthority() = default;

std::string TestCertificateAuthority::caFilePath() const
{
    return (m_dir.path() / "ca.pem").string();
}

TestServerCertificate TestCertificateAuthority::issue(const std::vector<std::string>& subjectAltNames) const
{
    Key key = makeKey();
    std::string names;
    for (const auto& name : subjectAltNames)
        names += (names.empty() ? "" : ",") + name;
    Certificate certificate
        = makeCertificate(key.get(), "vorel test server", m_keys->certificate.get(), m_keys->key.get(), names);
    TestServerCertificate result;
    result.certificatePem = toPem([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
    // The null cipher leaves the key unencrypted, so a server can load it without a password.
    result.privateKeyPem = toPem(
        [&](BIO* bio) { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); });
    return result;
}

} // namespace vorel::test
