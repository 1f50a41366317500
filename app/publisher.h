#pragma once
// The publisher's contact details, built-in settings of the installer. They
// are written into the product's entry of the installed programs list
// ("URLInfoAbout", "HelpLink", "URLUpdateInfo", "HelpTelephone").

// The publisher's web address: the product's page, its help and its updates.
inline constexpr wchar_t PublisherWebAddress[] = L"https://www.quorvane.com";
// The publisher's support telephone number, in international form.
inline constexpr wchar_t PublisherSupportTelephone[] = L"+33 1 23 45 67 89";
