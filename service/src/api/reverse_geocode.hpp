// GET /data/reverse-geocode-client: names a position from a small built-in
// table, standing in for the public reverse-geocoding service so that the
// storefront's presence works without any outside network.
//
// Countries and cities are rectangles in degrees. Where rectangles overlap
// (Hong Kong inside China, Seoul inside the box drawn around Japan) the
// smallest one containing the point wins, which is right for the places the
// table knows and only rough near borders.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lumora::api {

class PathTable;

inline constexpr std::string_view kReverseGeocodePath = "/data/reverse-geocode-client";

enum class GeoLanguage { Zh, En, Ja, Ko };

// "zh", "en", "ja", "ko", also with a region ("zh-CN"), in any case;
// anything else is English.
GeoLanguage geo_language(std::string_view locality_language);

struct LocalNames {
    std::string_view zh;
    std::string_view en;
    std::string_view ja;
    std::string_view ko;

    std::string_view in(GeoLanguage language) const;
};

// South to north, west to east; the edges belong to the box.
struct GeoBox {
    double south;
    double north;
    double west;
    double east;

    bool contains(double lat, double lng) const;
    double area() const;
};

struct Country {
    std::string_view code;  // ISO 3166-1 alpha-2
    LocalNames name;
};

// A country may need several boxes to keep its neighbours' cities out.
struct CountryBox {
    std::string_view code;
    GeoBox box;
};

struct City {
    std::string_view country_code;
    LocalNames subdivision;  // empty for city states
    LocalNames name;
    GeoBox box;
};

std::span<const Country> geo_countries();
std::span<const CountryBox> geo_country_boxes();
std::span<const City> geo_cities();

// What the page reads; every member is empty text for a point the table does
// not know.
struct GeoAnswer {
    std::string country_code;
    std::string country_name;
    std::string principal_subdivision;
    std::string city;
    std::string locality;
};

// lat within ±90 and lng within ±180.
GeoAnswer reverse_geocode(double lat, double lng, GeoLanguage language);

void mount_reverse_geocode(PathTable& server);

}  // namespace lumora::api
