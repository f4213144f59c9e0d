// The TIFF-to-PDF converter functions. Their settings are process-wide: compression
// and paper size hold until changed, the encryption calls only for the next TIFF2PDF.
// Strings are 8-bit in the ANSI code page.
#pragma once

void EnableZipCompression(bool on);
// JPEG for grey and colour pages (quality clamped to 1..100); off gives Flate.
void EnableJPEGCompression(bool on, int quality);
// A3, A4, A5, B4, B5, Letter or Legal in any case; "" or another name keeps each
// page at its image's size.
void SetPaperSize(const char* paperSize);

// An empty owner password is replaced by a random one; passwords alone give 128-bit
// RC4 with everything permitted. A password with a character PDFDocEncoding lacks
// fails the conversion.
void SetEncryptionPasswords(const char* owner, const char* user);
void SetEncryptionRC4_40bit(bool printing, bool editing, bool extraction, bool modifyAnnotations);
void SetEncryptionRC4_128bit(bool printing, bool highQualityPrinting, bool editing, bool extraction,
                             bool modifyAnnotations, bool fillForms, bool extractText, bool assembleDocument);

// 1 when the complete PDF replaced pdfPath; 0 with nothing written otherwise.
int TIFF2PDF(const char* tiffPath, const char* pdfPath, const char* creator, const char* producer,
             const char* author, const char* title, const char* subject, const char* keywords);
