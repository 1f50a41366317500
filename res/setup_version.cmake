# The setup program's own version resource, stamped on it after linking.
set(QV_SETUP_FILE_VERSION "2.4.1.1")
set(QV_SETUP_PRODUCT_VERSION "2.4.1.1")
set(QV_SETUP_FILE_FLAGS "0")
# Language neutral (0x0400), Unicode code page (1200).
set(QV_SETUP_TRANSLATIONS "040004b0")
set(QV_SETUP_STRINGS
  "ProductName=Install"
  "ProductVersion=2.04a"
  "FileVersion=2.4.1.1"
  "FileDescription=Installeur Tessorand 5.01a"
  "CompanyName=Quorvane"
  "InternalName=Install"
  "OriginalFilename=InstallTessorand5.01a.exe"
  "ApplicationId=Tessorand5"
  "LegalCopyright=Copyright © 2026 Quorvane"
)
