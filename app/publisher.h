#pragma once
// The publisher's contact details, built-in settings of the installer (the
// same as the About box shows). They are written into the product's entry of
// the installed programs list ("URLInfoAbout", "HelpLink", "URLUpdateInfo",
// "HelpTelephone").

// The publisher's web address: the product's page, its help and its updates.
inline constexpr wchar_t PublisherWebAddress[] = L"https://www.quorvane.example";
// The publisher's support telephone number, in international form.
inline constexpr wchar_t PublisherSupportTelephone[] = L"+33 1 99 00 12 34";
