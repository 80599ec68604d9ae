#pragma once

// The channels of the platform plug-ins: names, methods and argument keys, shared by each plug-in
// and the module's client of it.

namespace bervasto::plugins::protocol {

namespace accent_color {
inline constexpr char channel[] = "bervasto/accent_color";
// -> the system accent colour as 0xAARRGGBB (an integer), or null when the system has none.
inline constexpr char getAccentColor[] = "getAccentColor";
} // namespace accent_color

namespace file_selector {
inline constexpr char channel[] = "bervasto/file_selector";
// {title?, initialDirectory?, acceptedTypes?} -> the chosen file's path, or null when cancelled.
inline constexpr char openFile[] = "openFile";
// {title?, initialDirectory?, suggestedName?, acceptedTypes?} -> the chosen path, or null.
inline constexpr char getSavePath[] = "getSavePath";
inline constexpr char title[] = "title";
inline constexpr char initialDirectory[] = "initialDirectory";
inline constexpr char suggestedName[] = "suggestedName";
// A list of {label, extensions: [text without the dot]}; none means any file.
inline constexpr char acceptedTypes[] = "acceptedTypes";
inline constexpr char label[] = "label";
inline constexpr char extensions[] = "extensions";
// Error: another dialog of this plug-in is open.
inline constexpr char busy[] = "busy";
} // namespace file_selector

namespace secure_storage {
inline constexpr char channel[] = "bervasto/secure_storage";
// {key} -> the stored text, or null when the store has no such entry.
inline constexpr char read[] = "read";
// {key, value} -> null.
inline constexpr char write[] = "write";
// {key} -> null, also when there was no entry.
inline constexpr char remove[] = "delete";
inline constexpr char key[] = "key";
inline constexpr char value[] = "value";
// Errors: the keyring is locked; there is no keyring service; access was refused; anything else.
inline constexpr char locked[] = "locked";
inline constexpr char unavailable[] = "unavailable";
inline constexpr char denied[] = "denied";
inline constexpr char failed[] = "failed";
} // namespace secure_storage

namespace time_zone {
inline constexpr char channel[] = "bervasto/time_zone";
// -> the IANA name of the local time zone.
inline constexpr char getLocalTimeZone[] = "getLocalTimeZone";
} // namespace time_zone

namespace windows_hello {
inline constexpr char channel[] = "bervasto/windows_hello";
// -> whether the device offers Windows Hello.
inline constexpr char isDeviceSupported[] = "isDeviceSupported";
// -> the list of the kinds of credential enrolled (texts). Windows does not tell them apart: it
// answers [anyCredential] whenever it can confirm the user.
inline constexpr char getEnrolledKinds[] = "getEnrolledKinds";
inline constexpr char anyCredential[] = "windows_hello";
// {reason} -> "success", "failed" (the user did not get through) or "cancelled". Errors: the
// service refused or failed (no device, nothing enrolled, busy, disabled by policy, another
// confirmation still open, any other).
inline constexpr char authenticate[] = "authenticate";
inline constexpr char reason[] = "reason";
inline constexpr char success[] = "success";
inline constexpr char failed[] = "failed";
inline constexpr char cancelled[] = "cancelled";
inline constexpr char notAvailable[] = "not_available";
} // namespace windows_hello

namespace url_launcher {
inline constexpr char channel[] = "bervasto/url_launcher";
// {url} -> whether the system opened it. Only http, https, mailto and file URLs of existing
// files are handed on.
inline constexpr char launch[] = "launch";
inline constexpr char url[] = "url";
} // namespace url_launcher

// Errors of every plug-in: the arguments do not have the form of the method.
inline constexpr char badArguments[] = "bad_arguments";

} // namespace bervasto::plugins::protocol
