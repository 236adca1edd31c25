// The built-in reverse geocoder: its table, its answers and its HTTP path.
#include "api/reverse_geocode.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "test_support.hpp"

namespace lumora::api {
namespace {

struct PlaceCase {
    std::string name;
    double lat;
    double lng;
    std::string language;
    GeoAnswer expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class ReverseGeocodeAnswers : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ReverseGeocodeAnswers, NameThePlaceInTheAskedLanguage) {
    const PlaceCase& c = GetParam();
    const GeoAnswer answer = reverse_geocode(c.lat, c.lng, geo_language(c.language));
    EXPECT_EQ(answer.country_code, c.expected.country_code);
    EXPECT_EQ(answer.country_name, c.expected.country_name);
    EXPECT_EQ(answer.principal_subdivision, c.expected.principal_subdivision);
    EXPECT_EQ(answer.city, c.expected.city);
    EXPECT_EQ(answer.locality, c.expected.locality);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReverseGeocodeAnswers,
    ::testing::Values(
        PlaceCase{
            "ShanghaiZh", 31.2304, 121.4737, "zh", {"CN", "中国", "上海市", "上海市", "上海市"}},
        PlaceCase{"ShanghaiEn",
                  31.2304,
                  121.4737,
                  "en",
                  {"CN", "China", "Shanghai", "Shanghai", "Shanghai"}},
        PlaceCase{"TokyoJa", 35.6762, 139.6503, "ja", {"JP", "日本", "東京都", "東京", "東京"}},
        PlaceCase{
            "SeoulKo", 37.5665, 126.978, "ko", {"KR", "대한민국", "서울특별시", "서울", "서울"}},
        PlaceCase{
            "ShenzhenZh", 22.5431, 114.0579, "zh", {"CN", "中国", "广东省", "深圳市", "深圳市"}},
        PlaceCase{"HongKongIsItsOwnCountry",
                  22.2793,
                  114.1628,
                  "en",
                  {"HK", "Hong Kong", "", "Hong Kong", "Hong Kong"}},
        PlaceCase{"CountryWithoutCity", 30.5928, 114.3055, "zh", {"CN", "中国", "", "", ""}},
        PlaceCase{"RegionSuffix", 52.52, 13.405, "zh-CN", {"DE", "德国", "柏林", "柏林", "柏林"}},
        PlaceCase{"OtherLanguagesAreEnglish",
                  52.52,
                  13.405,
                  "fr",
                  {"DE", "Germany", "Berlin", "Berlin", "Berlin"}},
        PlaceCase{"NoLanguage",
                  40.7128,
                  -74.006,
                  "",
                  {"US", "United States", "New York", "New York City", "New York City"}},
        PlaceCase{"PacificOcean", 0.0, -140.0, "zh", {}},
        PlaceCase{"SouthAtlantic", -40.0, -30.0, "en", {}},
        PlaceCase{"SouthPole", -90.0, 0.0, "en", {}}),
    [](const auto& info) { return info.param.name; });

// Where boxes overlap, the right country must still win.
struct LandmarkCase {
    std::string name;
    double lat;
    double lng;
    std::string country;  // empty: not a country the table knows
};

void PrintTo(const LandmarkCase& c, std::ostream* os) { *os << c.name; }

class ReverseGeocodeBorders : public ::testing::TestWithParam<LandmarkCase> {};

TEST_P(ReverseGeocodeBorders, GoToTheRightCountry) {
    const LandmarkCase& c = GetParam();
    EXPECT_EQ(reverse_geocode(c.lat, c.lng, GeoLanguage::En).country_code, c.country);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReverseGeocodeBorders,
    ::testing::Values(
        LandmarkCase{"Macau", 22.1987, 113.5439, "MO"},
        LandmarkCase{"Zhuhai", 22.2710, 113.5767, "CN"},
        LandmarkCase{"Taipei", 25.033, 121.5654, "TW"},
        LandmarkCase{"Xiamen", 24.4798, 118.0894, "CN"}, LandmarkCase{"Lhasa", 29.65, 91.1, "CN"},
        LandmarkCase{"Urumqi", 43.8256, 87.6168, "CN"}, LandmarkCase{"Harbin", 45.75, 126.65, "CN"},
        LandmarkCase{"Nanning", 22.817, 108.3665, "CN"},
        LandmarkCase{"Hanoi", 21.0278, 105.8342, "VN"},
        LandmarkCase{"Busan", 35.1796, 129.0756, "KR"},
        LandmarkCase{"Fukuoka", 33.5904, 130.4017, "JP"},
        LandmarkCase{"Sapporo", 43.0618, 141.3545, "JP"},
        LandmarkCase{"Naha", 26.2124, 127.6809, "JP"},
        LandmarkCase{"Vladivostok", 43.1155, 131.8855, "RU"},
        LandmarkCase{"Moscow", 55.7558, 37.6173, "RU"},
        LandmarkCase{"Novosibirsk", 55.0084, 82.9357, "RU"},
        LandmarkCase{"Kyiv", 50.4501, 30.5234, ""}, LandmarkCase{"Warsaw", 52.2297, 21.0122, ""},
        LandmarkCase{"Helsinki", 60.1699, 24.9384, ""},
        LandmarkCase{"Delhi", 28.6139, 77.209, "IN"},
        LandmarkCase{"Guwahati", 26.1445, 91.7362, "IN"},
        LandmarkCase{"Bangkok", 13.7563, 100.5018, "TH"},
        LandmarkCase{"KualaLumpur", 3.139, 101.6869, "MY"},
        LandmarkCase{"Jakarta", -6.2088, 106.8456, "ID"},
        LandmarkCase{"Manila", 14.5995, 120.9842, "PH"},
        LandmarkCase{"Sydney", -33.8688, 151.2093, "AU"},
        LandmarkCase{"Auckland", -36.8485, 174.7633, "NZ"},
        LandmarkCase{"Dubai", 25.2048, 55.2708, "AE"}, LandmarkCase{"Doha", 25.2854, 51.531, ""},
        LandmarkCase{"Toronto", 43.6532, -79.3832, "CA"},
        LandmarkCase{"Montreal", 45.5017, -73.5673, "CA"},
        LandmarkCase{"Vancouver", 49.2827, -123.1207, "CA"},
        LandmarkCase{"Buffalo", 42.8864, -78.8784, "US"},
        LandmarkCase{"Seattle", 47.6062, -122.3321, "US"},
        LandmarkCase{"Houston", 29.7604, -95.3698, "US"},
        LandmarkCase{"SanDiego", 32.7157, -117.1611, "US"},
        LandmarkCase{"Anchorage", 61.2181, -149.9003, "US"},
        LandmarkCase{"Honolulu", 21.3069, -157.8583, "US"},
        LandmarkCase{"Tijuana", 32.5149, -117.0382, "MX"},
        LandmarkCase{"MexicoCity", 19.4326, -99.1332, "MX"},
        LandmarkCase{"SaoPaulo", -23.5505, -46.6333, "BR"},
        LandmarkCase{"Dublin", 53.3498, -6.2603, "IE"},
        LandmarkCase{"Belfast", 54.5973, -5.9301, "GB"},
        LandmarkCase{"Paris", 48.8566, 2.3522, "FR"},
        LandmarkCase{"Strasbourg", 48.5734, 7.7521, "FR"},
        LandmarkCase{"Nice", 43.7102, 7.262, "FR"}, LandmarkCase{"Toulouse", 43.6047, 1.4442, "FR"},
        LandmarkCase{"Cologne", 50.9375, 6.9603, "DE"},
        LandmarkCase{"Munich", 48.1351, 11.582, "DE"},
        LandmarkCase{"Dresden", 51.0504, 13.7373, "DE"},
        LandmarkCase{"Amsterdam", 52.3676, 4.9041, "NL"},
        LandmarkCase{"Turin", 45.0703, 7.6869, "IT"}, LandmarkCase{"Rome", 41.9028, 12.4964, "IT"},
        LandmarkCase{"Palermo", 38.1157, 13.3615, "IT"},
        LandmarkCase{"Tunis", 36.8065, 10.1815, ""},
        LandmarkCase{"Barcelona", 41.3874, 2.1686, "ES"},
        LandmarkCase{"Bilbao", 43.263, -2.935, "ES"},
        LandmarkCase{"Lisbon", 38.7223, -9.1393, "PT"}),
    [](const auto& info) { return info.param.name; });

TEST(ReverseGeocodeTable, IsWellFormed) {
    const auto countries = geo_countries();
    const auto known = [&](std::string_view code) {
        return std::any_of(countries.begin(), countries.end(),
                           [code](const Country& c) { return c.code == code; });
    };
    for (const Country& country : countries) {
        for (const GeoLanguage language :
             {GeoLanguage::Zh, GeoLanguage::En, GeoLanguage::Ja, GeoLanguage::Ko}) {
            EXPECT_FALSE(country.name.in(language).empty()) << country.code;
        }
        const auto boxes = geo_country_boxes();
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                                [&](const CountryBox& b) { return b.code == country.code; }))
            << country.code << " has no box";
    }
    const auto valid = [](const GeoBox& b) {
        return b.south < b.north && b.west < b.east && b.south >= -90 && b.north <= 90 &&
               b.west >= -180 && b.east <= 180;
    };
    for (const CountryBox& box : geo_country_boxes()) {
        EXPECT_TRUE(known(box.code)) << box.code;
        EXPECT_TRUE(valid(box.box)) << box.code;
    }
    for (const City& city : geo_cities()) {
        EXPECT_TRUE(known(city.country_code)) << city.name.en;
        EXPECT_TRUE(valid(city.box)) << city.name.en;
        EXPECT_FALSE(city.name.zh.empty() || city.name.en.empty() || city.name.ja.empty() ||
                     city.name.ko.empty())
            << city.name.en;
        // Each city answers for its own centre.
        const double lat = (city.box.south + city.box.north) / 2;
        const double lng = (city.box.west + city.box.east) / 2;
        const GeoAnswer answer = reverse_geocode(lat, lng, GeoLanguage::En);
        EXPECT_EQ(answer.city, city.name.en);
        EXPECT_EQ(answer.country_code, city.country_code) << city.name.en;
    }
}

}  // namespace
}  // namespace lumora::api

namespace lumora::testing {
namespace {

TEST(ReverseGeocodeHttp, AnswersTheNamesAsJson) {
    // With the page served from a folder the path still belongs to the service.
    const TempDir page;
    page.write("index.html", "<!doctype html>");
    LiveService service(page.path());
    const httplib::Result result = service.client().Get(
        "/data/reverse-geocode-client?latitude=31.2304&longitude=121.4737&localityLanguage=zh",
        {{"Origin", "lumora://app"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), "lumora://app");
    EXPECT_EQ(nlohmann::json::parse(result->body),
              nlohmann::json({{"countryCode", "CN"},
                              {"countryName", "中国"},
                              {"principalSubdivision", "上海市"},
                              {"city", "上海市"},
                              {"locality", "上海市"}}));
}

TEST(ReverseGeocodeHttp, AnswersEmptyNamesForUnknownPlaces) {
    LiveService service;
    const httplib::Result result =
        service.client().Get("/data/reverse-geocode-client?latitude=0&longitude=-140");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(nlohmann::json::parse(result->body), nlohmann::json({{"countryCode", ""},
                                                                   {"countryName", ""},
                                                                   {"principalSubdivision", ""},
                                                                   {"city", ""},
                                                                   {"locality", ""}}));
}

TEST(ReverseGeocodeHttp, RefusesMissingOrBadCoordinates) {
    LiveService service;
    httplib::Client client = service.client();
    for (const char* query :
         {"longitude=121", "latitude=31", "latitude=&longitude=121", "latitude=abc&longitude=121",
          "latitude=31.2x&longitude=121", "latitude=90.01&longitude=121",
          "latitude=-91&longitude=121", "latitude=31&longitude=180.5", "latitude=nan&longitude=1",
          "latitude=inf&longitude=1", "latitude=1e999&longitude=1", "latitude=%2031&longitude=1"}) {
        const httplib::Result result =
            client.Get(std::string("/data/reverse-geocode-client?") + query);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << query;
        EXPECT_TRUE(nlohmann::json::parse(result->body).at("error").is_string()) << query;
    }
}

}  // namespace
}  // namespace lumora::testing
