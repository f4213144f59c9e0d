// What the converter interfaces' encryption calls ask for, gathered into the
// security handler's settings: passwords, and 40-bit or 128-bit RC4 with its
// permissions. Passwords without an RC4 call give 128-bit RC4 with everything
// permitted; an RC4 call without passwords encrypts with an empty user password and a
// random owner password (the file opens without a password but keeps its permissions).
#pragma once

#include <string>

#include "StandardSecurity.h"

namespace tiff2pdf {

class EncryptionRequest {
 public:
  void SetPasswords(const std::string& owner, const std::string& user);
  void SetRc4_40bit(bool printing, bool editing, bool extraction, bool modifyAnnotations);
  void SetRc4_128bit(bool printing, bool highQualityPrinting, bool editing, bool extraction, bool modifyAnnotations,
                     bool fillForms, bool extractText, bool assembleDocument);
  void Clear() { *this = EncryptionRequest(); }

  EncryptionSettings Settings() const;

 private:
  std::string m_owner;
  std::string m_user;
  int m_keyBits = 0;  // 0: no RC4 call
  uint32_t m_permissions = 0;
};

}  // namespace tiff2pdf
