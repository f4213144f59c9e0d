/*
 * Derives the /O, /U and /P entries and the file key of the PDF standard security handler, then
 * gives each object its own key from the file key and the object's number and generation. Create
 * encodes both passwords as PDFDocEncoding bytes and puts 32 random bytes in place of an empty
 * owner password before it runs the constructor. The constructor's order matters: /P first, then
 * /O, then the key hashed from the user password, /O, /P and fileId, and last /U from the key.
 */
#include "StandardSecurity.h"

#include <cstdio>

#include "Md5.h"
#include "Rc4.h"
#include "SecureRandom.h"
#include "TextStrings.h"

namespace tiff2pdf {
namespace {

const unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                    0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                    0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Always exactly 32 bytes: the password cut to 32, then the start of kPadding; an empty password
// yields kPadding whole.
std::string PaddedPassword(const std::string& password) {
  std::string padded = password.substr(0, 32);
  padded.append(reinterpret_cast<const char*>(kPadding), 32 - padded.size());
  return padded;
}

// Only the low byte of value is used.
std::string XorKey(const std::string& key, int value) {
  std::string out = key;
  for (char& c : out) c = char(uint8_t(c) ^ uint8_t(value));
  return out;
}

// As many random bytes as the handler takes of a password.
const size_t kRandomOwnerBytes = 32;

// Both passwords as PDFDocEncoding bytes; "" or the reason one cannot be encoded.
std::string EncodePasswords(const EncryptionSettings& settings, std::string& owner, std::string& user) {
  if (!PdfDocEncodingBytes(settings.ownerPassword, owner))
    return "the owner password holds a character that PDFDocEncoding lacks";
  if (!PdfDocEncodingBytes(settings.userPassword, user))
    return "the user password holds a character that PDFDocEncoding lacks";
  return "";
}

}  // namespace

std::string PasswordRefusal(const EncryptionSettings& settings) {
  std::string owner, user;
  return EncodePasswords(settings, owner, user);
}

std::unique_ptr<StandardSecurity> StandardSecurity::Create(const EncryptionSettings& settings,
                                                           const std::string& fileId, std::string& error) {
  std::string owner, user;
  error = EncodePasswords(settings, owner, user);
  if (!error.empty()) return nullptr;
  if (owner.empty() && !SecureRandomBytes(kRandomOwnerBytes, owner)) {
    error = "no random owner password can be drawn";
    return nullptr;
  }
  return std::unique_ptr<StandardSecurity>(new StandardSecurity(settings, owner, user, fileId));
}

StandardSecurity::StandardSecurity(const EncryptionSettings& settings, const std::string& owner,
                                   const std::string& user, const std::string& fileId)
    : m_revision(settings.keyBits == 40 ? 2 : 3), m_keyLength(settings.keyBits == 40 ? 5 : 16) {
  // Reserved bits are 1; only the permission bits of this revision may be cleared.
  uint32_t allowed = m_revision == 2 ? kAllPermissions40 : kAllPermissions128;
  // Example, 40-bit with only printing: allowed is 0x3C, ~allowed | 4 is 0xFFFFFFC7, and clearing
  // bits 1 and 2 gives 0xFFFFFFC4, that is -60.
  m_p = int32_t(~allowed | (settings.permissions & allowed)) & ~int32_t(3);

  std::string ownerHash = Md5Digest(PaddedPassword(owner));
  if (m_revision == 3)
    for (int i = 0; i < 50; ++i) ownerHash = Md5Digest(ownerHash);
  std::string ownerKey = ownerHash.substr(0, m_keyLength);
  // /O is the padded user password, encrypted with a key cut from the owner password's hash.
  m_o = Rc4Crypt(ownerKey, PaddedPassword(user));
  // Revision 3 adds 19 passes with the key XORed with 1 to 19, which makes 20 encryptions in all.
  if (m_revision == 3)
    for (int i = 1; i <= 19; ++i) m_o = Rc4Crypt(XorKey(ownerKey, i), m_o);

  Md5 keyHash;
  keyHash.Update(PaddedPassword(user));
  keyHash.Update(m_o);
  // /P enters the hash as four little-endian bytes.
  unsigned char p[4] = {uint8_t(m_p), uint8_t(m_p >> 8), uint8_t(m_p >> 16), uint8_t(uint32_t(m_p) >> 24)};
  keyHash.Update(p, 4);
  keyHash.Update(fileId);
  std::string key = keyHash.Final();
  // Revision 3 re-hashes only the first m_keyLength bytes, 50 times.
  if (m_revision == 3)
    for (int i = 0; i < 50; ++i) key = Md5Digest(key.substr(0, m_keyLength));
  m_key = key.substr(0, m_keyLength);

  if (m_revision == 2) {
    m_u = Rc4Crypt(m_key, std::string(reinterpret_cast<const char*>(kPadding), 32));
  } else {
    std::string u = Md5Digest(std::string(reinterpret_cast<const char*>(kPadding), 32) + fileId);
    for (int i = 0; i <= 19; ++i) u = Rc4Crypt(XorKey(m_key, i), u);
    // Only 16 bytes are computed; 16 zero bytes bring /U to 32.
    m_u = u + std::string(16, '\0');
  }
}

std::string StandardSecurity::Dictionary() const {
  char head[64];
  // Any keyBits other than 40 was given revision 3 and a 16-byte key.
  if (m_revision == 2)
    snprintf(head, sizeof head, "<< /Filter /Standard /V 1 /R 2");
  else
    snprintf(head, sizeof head, "<< /Filter /Standard /V 2 /R 3 /Length 128");
  return std::string(head) + " /O <" + HexBytes(m_o) + "> /U <" + HexBytes(m_u) + "> /P " + std::to_string(m_p) + " >>";
}

std::string StandardSecurity::Crypt(int objectNumber, int generation, std::string bytes) const {
  std::string seed = m_key;
  seed += char(objectNumber);
  seed += char(objectNumber >> 8);
  seed += char(objectNumber >> 16);
  seed += char(generation);
  seed += char(generation >> 8);
  // The seed is the key plus the 3 low bytes of the object number and the 2 low bytes of the
  // generation, little-endian. The object key is the key length + 5 bytes, capped at 16: 10 bytes
  // for revision 2 and 16 for revision 3.
  std::string objectKey = Md5Digest(seed).substr(0, m_keyLength + 5 > 16 ? 16 : m_keyLength + 5);
  return Rc4Crypt(objectKey, std::move(bytes));
}

}  // namespace tiff2pdf
