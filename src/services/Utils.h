#pragma once
// System helpers of the service layer: the installed-package list, query parameters of an address,
// sending the app to the background.
#include <string>
#include <string_view>
#include <vector>

class Utils {
public:
    // Fills the list from the platform (empty off the phone) and returns it.
    static const std::vector<std::string>& GetAllPackages();
    // Whether the list filled last holds the name.
    static bool IsPackageInstalled(std::string_view name);
    // The value of a query parameter: the query after "?" (up to any "#") split at "&", each piece at
    // "="; a piece of exactly two parts whose first is the key gives its second (the last such piece
    // wins). Empty text when there is none. Nothing is unescaped.
    static std::string GetUrlParameter(std::string_view url, std::string_view key);
    // "%41b+c" -> "Ab+c": percent escapes decoded, a malformed escape kept as it is.
    static std::string UrlUnescape(std::string_view text);
    // "a,,b" -> {"a", "", "b"}: every piece, empty ones included.
    static std::vector<std::string> Split(std::string_view text, char sep);
    // On the phone, moves the app to the background (the window minimises); the app keeps running.
    // Elsewhere nothing.
    static void SentToBack();

private:
    static std::vector<std::string> packages_;
};
