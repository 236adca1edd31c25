/*
 * Answers position lookups from the built-in tables without any outside call. The handler checks
 * both coordinates, reduces the requested language to one of four, then calls reverse_geocode.
 * reverse_geocode takes the smallest city box holding the point, and the smallest country box only
 * when no city holds it, then looks up the country's names by code. A city hit fills every member,
 * with locality equal to city. A country-only hit fills the two country fields, and a miss leaves
 * all five empty. The tables are read-only spans, so handlers share no changing state.
 */
#include "api/reverse_geocode.hpp"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "api/path_table.hpp"
#include "api/routes.hpp"

namespace lumora::api {
namespace {

// The parameter as a finite number within ±limit, or nothing.
std::optional<double> coordinate(const httplib::Request& req, const char* name, double limit) {
    // A missing parameter gives nothing, and the handler answers 400 for it just as for a bad
    // value.
    if (!req.has_param(name)) {
        return std::nullopt;
    }
    const std::string text = req.get_param_value(name);
    double value = 0;
    const char* const end = text.data() + text.size();
    // from_chars skips no whitespace and takes no leading '+'. stop != end rejects trailing text,
    // so "12abc" fails. An overflowing "1e999" reports an error and fails. "nan" and "inf" parse
    // but fail isfinite. "91" for latitude fails the ±90 bound.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) ||
        value < -limit || value > limit) {
        return std::nullopt;
    }
    return value;
}

// Linear scan that takes the first equal code. The pointer refers into the static table, and it is
// nullptr for a code the table lacks.
const Country* country_with_code(std::string_view code) {
    const auto countries = geo_countries();
    const auto it = std::find_if(countries.begin(), countries.end(),
                                 [code](const Country& c) { return c.code == code; });
    return it == countries.end() ? nullptr : &*it;
}

// The smallest area of `rows` containing the point, or nullptr.
template <class Row>
const Row* smallest_containing(std::span<const Row> rows, double lat, double lng) {
    // Because the test is a strict <, the earlier row wins when two areas are equal. Example: at
    // (22.5, 114.0) both the Hong Kong box (north edge 22.5) and the Shenzhen box (south edge
    // 22.5) contain the point. Hong Kong's area is 0.35 × 0.61 = 0.2135 and Shenzhen's is 0.37 ×
    // 0.9 = 0.333, so Hong Kong wins.
    const Row* best = nullptr;
    double best_area = std::numeric_limits<double>::infinity();
    for (const Row& row : rows) {
        if (row.box.contains(lat, lng) && row.box.area() < best_area) {
            best = &row;
            best_area = row.box.area();
        }
    }
    return best;
}

}  // namespace

// find_first_of gives npos when there is no separator, and substr(0, npos) then keeps the whole
// text. So "ZH_tw" becomes "zh" and gives Zh, and an empty or unknown tag gives En. Lower-casing
// is ASCII-only, so it does not depend on the locale.
GeoLanguage geo_language(std::string_view locality_language) {
    const std::string_view primary =
        locality_language.substr(0, locality_language.find_first_of("-_"));
    std::string lower(primary);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    if (lower == "zh") {
        return GeoLanguage::Zh;
    }
    if (lower == "ja") {
        return GeoLanguage::Ja;
    }
    if (lower == "ko") {
        return GeoLanguage::Ko;
    }
    return GeoLanguage::En;
}

// En breaks out of the switch, and any other value also reaches the final return, so both get the
// English name.
std::string_view LocalNames::in(GeoLanguage language) const {
    switch (language) {
        case GeoLanguage::Zh:
            return zh;
        case GeoLanguage::Ja:
            return ja;
        case GeoLanguage::Ko:
            return ko;
        case GeoLanguage::En:
            break;
    }
    return en;
}

// Both edges are inclusive, so a point on a shared edge matches both boxes and area decides. The
// test assumes west ≤ east and never wraps across ±180, which is why the eastern Russian boxes
// stop at 180.0.
bool GeoBox::contains(double lat, double lng) const {
    return lat >= south && lat <= north && lng >= west && lng <= east;
}

// Plain square degrees with no latitude correction. The value only ranks boxes against each other.
double GeoBox::area() const { return (north - south) * (east - west); }

GeoAnswer reverse_geocode(double lat, double lng, GeoLanguage language) {
    GeoAnswer answer;
    // Cities are searched first, so a city wins over any country box without comparing areas
    // across the two tables.
    const City* city = smallest_containing(geo_cities(), lat, lng);
    std::string_view code;
    if (city != nullptr) {
        code = city->country_code;
        answer.principal_subdivision = city->subdivision.in(language);
        answer.city = city->name.in(language);
        answer.locality = answer.city;
    } else if (const CountryBox* box = smallest_containing(geo_country_boxes(), lat, lng)) {
        code = box->code;
    }
    // An empty code skips the lookup. A code that has no row in the country table also leaves both
    // country fields empty.
    if (const Country* country = code.empty() ? nullptr : country_with_code(code)) {
        answer.country_code = country->code;
        answer.country_name = country->name.in(language);
    }
    return answer;
}

void mount_reverse_geocode(PathTable& server) {
    server.Get(std::string(kReverseGeocodePath),
               [](const httplib::Request& req, httplib::Response& res) {
                   const std::optional<double> lat = coordinate(req, "latitude", 90);
                   const std::optional<double> lng = coordinate(req, "longitude", 180);
                   if (!lat || !lng) {
                       write_json_error(res, 400, "latitude 或 longitude 无效");
                       return;
                   }
                   // A missing localityLanguage becomes empty text, which geo_language maps to
                   // English.
                   const std::string language = req.has_param("localityLanguage")
                                                    ? req.get_param_value("localityLanguage")
                                                    : std::string();
                   const GeoAnswer answer = reverse_geocode(*lat, *lng, geo_language(language));
                   const nlohmann::json body = {
                       {"countryCode", answer.country_code},
                       {"countryName", answer.country_name},
                       {"principalSubdivision", answer.principal_subdivision},
                       {"city", answer.city},
                       {"locality", answer.locality},
                   };
                   res.status = 200;
                   res.set_content(body.dump(), "application/json");
               });
}

}  // namespace lumora::api
