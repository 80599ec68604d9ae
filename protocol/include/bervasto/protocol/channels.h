#pragma once

// The channels of the platform plug-ins: names, methods and argument keys, shared by each plug-in
// and the module's client of it.

namespace bervasto::protocol {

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

namespace dns_sd {
inline constexpr char channel[] = "bervasto/dns_sd";
// {name, type, port, txt: {key: bytes}} -> the registration's handle (an integer), once the
// service is announced. A name taken on the network is replaced by the system's alternative; the
// TXT record stays as given.
inline constexpr char registerService[] = "register";
// {handle} -> null; withdraws the service. An unknown handle does nothing.
inline constexpr char unregisterService[] = "unregister";
// {type} -> the browsing handle (an integer). Each service found is resolved (IPv4 only) and its
// events go out on the event channel eventsPrefix + handle, held until someone listens there:
// {status, service: {name, type, domain, host?, port?, addresses: [text], txt: {key: bytes or null}}}.
inline constexpr char startDiscovery[] = "startDiscovery";
// {handle} -> null; ends the browsing and its event stream. An unknown handle does nothing.
inline constexpr char stopDiscovery[] = "stopDiscovery";
inline constexpr char eventsPrefix[] = "bervasto/dns_sd/discovery/";
inline constexpr char name[] = "name";
inline constexpr char type[] = "type";
inline constexpr char port[] = "port";
inline constexpr char txt[] = "txt";
inline constexpr char handle[] = "handle";
inline constexpr char status[] = "status";
inline constexpr char service[] = "service";
inline constexpr char domain[] = "domain";
inline constexpr char host[] = "host";
inline constexpr char addresses[] = "addresses";
inline constexpr char found[] = "found";
inline constexpr char lost[] = "lost";
// Errors: no DNS-SD service on this machine; the service refused or failed.
inline constexpr char unavailable[] = "unavailable";
inline constexpr char failed[] = "failed";
} // namespace dns_sd

namespace printing {
inline constexpr char channel[] = "bervasto/printing";
// {document: the rows of a document (printing/page_document.h)} -> printed or cancelled, when the
// print and preview dialog closes. The dialog draws the rows itself, as often as it needs them.
inline constexpr char printDocument[] = "printDocument";
inline constexpr char document[] = "document";
inline constexpr char printed[] = "printed";
inline constexpr char cancelled[] = "cancelled";
// Errors: another print dialog is open; the document cannot be drawn (its font is no font).
inline constexpr char busy[] = "busy";
inline constexpr char badDocument[] = "bad_document";
} // namespace printing

namespace url_launcher {
inline constexpr char channel[] = "bervasto/url_launcher";
// {url} -> whether the system opened it. Only http, https, mailto and file URLs of existing
// files are handed on.
inline constexpr char launch[] = "launch";
inline constexpr char url[] = "url";
} // namespace url_launcher

namespace notifications {
inline constexpr char channel[] = "bervasto/notifications";
// {id, title, body} -> whether the desktop's notification service took it. A second show of the
// same id replaces the first on screen.
inline constexpr char show[] = "show";
// {id} -> null; takes the notification of that id off the screen. An unknown id does nothing.
inline constexpr char close[] = "close";
inline constexpr char id[] = "id";
inline constexpr char title[] = "title";
inline constexpr char body[] = "body";
// The event channel of clicks: {id} each time the user opens a notification shown here.
inline constexpr char clicks[] = "bervasto/notifications/clicks";
// Errors: no notification service on this machine; the service refused or failed.
inline constexpr char unavailable[] = "unavailable";
inline constexpr char failed[] = "failed";
} // namespace notifications

// Errors of every plug-in: the arguments do not have the form of the method.
inline constexpr char badArguments[] = "bad_arguments";

} // namespace bervasto::protocol
