// The PDF standard security handler with RC4: revision 2 (40-bit key) and revision 3
// (128-bit key). Computes the O and U entries and the file key from the passwords,
// and encrypts each string and stream with its object's key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tiff2pdf {

// Permission bits of the /P entry, numbered from 1 as PDF numbers them.
const uint32_t kPermitPrinting = 1u << 2;              // bit 3
const uint32_t kPermitEditing = 1u << 3;               // bit 4
const uint32_t kPermitExtraction = 1u << 4;            // bit 5
const uint32_t kPermitAnnotations = 1u << 5;           // bit 6
const uint32_t kPermitFillForms = 1u << 8;             // bit 9 (128-bit only)
const uint32_t kPermitTextExtraction = 1u << 9;        // bit 10 (128-bit only)
const uint32_t kPermitAssembly = 1u << 10;             // bit 11 (128-bit only)
const uint32_t kPermitHighQualityPrinting = 1u << 11;  // bit 12 (128-bit only)
const uint32_t kAllPermissions40 = kPermitPrinting | kPermitEditing | kPermitExtraction | kPermitAnnotations;
const uint32_t kAllPermissions128 = kAllPermissions40 | kPermitFillForms | kPermitTextExtraction |
                                    kPermitAssembly | kPermitHighQualityPrinting;

struct EncryptionSettings {
  bool enabled = false;
  int keyBits = 128;  // 40 or 128
  uint32_t permissions = kAllPermissions128;
  // UTF-8. An empty owner password is replaced by a random one nobody knows, so that
  // the permissions bind whoever opens the file with the user password.
  std::string ownerPassword;
  std::string userPassword;
};

// "" when the handler can carry both passwords, else the reason: its passwords are
// PDFDocEncoding bytes, and a character outside what that encoding shares with Latin-1
// would have to be changed.
std::string PasswordRefusal(const EncryptionSettings& settings);

class StandardSecurity {
 public:
  // fileId is the first string of the trailer's /ID. Null with the reason when a
  // password is refused (PasswordRefusal) or no random owner password can be drawn.
  static std::unique_ptr<StandardSecurity> Create(const EncryptionSettings& settings, const std::string& fileId,
                                                  std::string& error);

  // The body of the /Encrypt dictionary, "<< ... >>".
  std::string Dictionary() const;
  // Encrypts (or decrypts) the bytes of a string or stream of object number/generation.
  std::string Crypt(int objectNumber, int generation, std::string bytes) const;

  int32_t PermissionValue() const { return m_p; }
  const std::string& FileKey() const { return m_key; }
  const std::string& OwnerEntry() const { return m_o; }
  const std::string& UserEntry() const { return m_u; }

 private:
  // The passwords as the handler's bytes.
  StandardSecurity(const EncryptionSettings& settings, const std::string& owner, const std::string& user,
                   const std::string& fileId);

  int m_revision;
  size_t m_keyLength;
  int32_t m_p;
  std::string m_o;
  std::string m_u;
  std::string m_key;
};

}  // namespace tiff2pdf
