/*
 * Gathers passwords and RC4 choices from separate calls and turns them into one EncryptionSettings
 * in Settings(). Each RC4 setter replaces the key size and permissions set before it.
 */
#include "EncryptionRequest.h"

namespace tiff2pdf {

void EncryptionRequest::SetPasswords(const std::string& owner, const std::string& user) {
  m_owner = owner;
  m_user = user;
}

// Assigns rather than adds, so calling this after SetRc4_128bit drops the 128-bit key and the four
// permissions only that call sets.
void EncryptionRequest::SetRc4_40bit(bool printing, bool editing, bool extraction, bool modifyAnnotations) {
  m_keyBits = 40;
  m_permissions = (printing ? kPermitPrinting : 0) | (editing ? kPermitEditing : 0) |
                  (extraction ? kPermitExtraction : 0) | (modifyAnnotations ? kPermitAnnotations : 0);
}

void EncryptionRequest::SetRc4_128bit(bool printing, bool highQualityPrinting, bool editing, bool extraction,
                                      bool modifyAnnotations, bool fillForms, bool extractText,
                                      bool assembleDocument) {
  // Must come first: SetRc4_40bit resets m_keyBits and m_permissions, and the 128-bit flags are
  // then OR-ed onto its four.
  SetRc4_40bit(printing, editing, extraction, modifyAnnotations);
  m_keyBits = 128;
  m_permissions |= (highQualityPrinting ? kPermitHighQualityPrinting : 0) | (fillForms ? kPermitFillForms : 0) |
                   (extractText ? kPermitTextExtraction : 0) | (assembleDocument ? kPermitAssembly : 0);
}

EncryptionSettings EncryptionRequest::Settings() const {
  EncryptionSettings settings;
  settings.ownerPassword = m_owner;
  settings.userPassword = m_user;
  // Either password alone turns encryption on; no passwords and no RC4 call leave it off.
  settings.enabled = m_keyBits != 0 || !m_owner.empty() || !m_user.empty();
  if (m_keyBits != 0) {
    settings.keyBits = m_keyBits;
    settings.permissions = m_permissions;
  }
  return settings;
}

}  // namespace tiff2pdf
