// The places the built-in reverse geocoder knows. Boxes are drawn from each
// country's extent; where a neighbour's well-known city would fall inside a
// box, the country is split into several smaller boxes instead.
#include <array>

#include "api/reverse_geocode.hpp"

namespace lumora::api {
namespace {

// Names go in the order zh, en, ja, ko, matching LocalNames. Every code used by a city or a
// country box needs a row here; otherwise reverse_geocode returns that place's country fields
// empty. Lookup takes the first matching code, so each code should appear only once. The row order
// has no other effect.
constexpr std::array kCountries{
    Country{"CN", {"中国", "China", "中国", "중국"}},
    Country{"HK", {"香港", "Hong Kong", "香港", "홍콩"}},
    Country{"MO", {"澳门", "Macao", "マカオ", "마카오"}},
    Country{"TW", {"台湾", "Taiwan", "台湾", "대만"}},
    Country{"JP", {"日本", "Japan", "日本", "일본"}},
    Country{"KR", {"韩国", "South Korea", "韓国", "대한민국"}},
    Country{"US", {"美国", "United States", "アメリカ合衆国", "미국"}},
    Country{"CA", {"加拿大", "Canada", "カナダ", "캐나다"}},
    Country{"MX", {"墨西哥", "Mexico", "メキシコ", "멕시코"}},
    Country{"BR", {"巴西", "Brazil", "ブラジル", "브라질"}},
    Country{"GB", {"英国", "United Kingdom", "イギリス", "영국"}},
    Country{"IE", {"爱尔兰", "Ireland", "アイルランド", "아일랜드"}},
    Country{"FR", {"法国", "France", "フランス", "프랑스"}},
    Country{"DE", {"德国", "Germany", "ドイツ", "독일"}},
    Country{"NL", {"荷兰", "Netherlands", "オランダ", "네덜란드"}},
    Country{"IT", {"意大利", "Italy", "イタリア", "이탈리아"}},
    Country{"ES", {"西班牙", "Spain", "スペイン", "스페인"}},
    Country{"PT", {"葡萄牙", "Portugal", "ポルトガル", "포르투갈"}},
    Country{"RU", {"俄罗斯", "Russia", "ロシア", "러시아"}},
    Country{"IN", {"印度", "India", "インド", "인도"}},
    Country{"TH", {"泰国", "Thailand", "タイ", "태국"}},
    Country{"VN", {"越南", "Vietnam", "ベトナム", "베트남"}},
    Country{"MY", {"马来西亚", "Malaysia", "マレーシア", "말레이시아"}},
    Country{"SG", {"新加坡", "Singapore", "シンガポール", "싱가포르"}},
    Country{"ID", {"印度尼西亚", "Indonesia", "インドネシア", "인도네시아"}},
    Country{"PH", {"菲律宾", "Philippines", "フィリピン", "필리핀"}},
    Country{"AU", {"澳大利亚", "Australia", "オーストラリア", "호주"}},
    Country{"NZ", {"新西兰", "New Zealand", "ニュージーランド", "뉴질랜드"}},
    Country{"AE", {"阿联酋", "United Arab Emirates", "アラブ首長国連邦", "아랍에미리트"}},
};

// {south, north, west, east} in degrees.
constexpr std::array kCountryBoxes{
    CountryBox{"CN", {18.15, 41.6, 97.4, 134.8}},   // east and south
    CountryBox{"CN", {28.0, 41.6, 80.0, 97.4}},     // Tibet, Qinghai, Gansu
    CountryBox{"CN", {35.0, 41.6, 73.5, 80.0}},     // Kashgar, Hotan
    CountryBox{"CN", {41.6, 44.3, 73.5, 97.0}},     // Urumqi, Hami
    CountryBox{"CN", {44.3, 49.2, 79.8, 91.0}},     // Dzungaria
    CountryBox{"CN", {41.6, 53.56, 119.9, 134.8}},  // the north-east
    CountryBox{"HK", {22.15, 22.5, 113.83, 114.44}},
    CountryBox{"MO", {22.11, 22.22, 113.52, 113.6}},
    CountryBox{"TW", {21.9, 25.3, 119.3, 122.1}},
    CountryBox{"JP", {30.9, 41.6, 129.3, 142.1}},   // Honshu, Shikoku, Kyushu
    CountryBox{"JP", {41.35, 45.6, 139.3, 145.9}},  // Hokkaido
    CountryBox{"JP", {24.0, 30.9, 122.9, 131.4}},   // the Ryukyu islands
    CountryBox{"KR", {33.1, 38.62, 124.6, 129.6}},
    CountryBox{"US", {24.4, 49.0, -124.8, -95.15}},
    CountryBox{"US", {24.4, 48.0, -95.15, -82.4}},
    CountryBox{"US", {24.4, 47.5, -82.4, -66.9}},
    CountryBox{"US", {54.5, 71.4, -168.2, -141.0}},  // Alaska
    CountryBox{"US", {54.5, 60.0, -141.0, -130.0}},  // the Alaska panhandle
    CountryBox{"US", {51.2, 54.5, -179.2, -155.0}},  // the Aleutians
    CountryBox{"US", {18.9, 22.3, -160.3, -154.8}},  // Hawaii
    CountryBox{"CA", {41.7, 83.1, -141.0, -52.6}},
    CountryBox{"CA", {48.3, 49.0, -124.8, -123.2}},  // Victoria
    CountryBox{"CA", {45.0, 47.5, -83.4, -70.5}},    // Ottawa, Montreal, Quebec
    CountryBox{"CA", {43.2, 45.0, -81.7, -76.3}},    // Toronto
    CountryBox{"CA", {42.2, 43.2, -83.0, -79.1}},    // London, Windsor, Niagara
    CountryBox{"MX", {14.5, 25.8, -118.4, -86.7}},
    CountryBox{"MX", {25.8, 31.3, -117.2, -106.5}},
    CountryBox{"MX", {25.8, 29.5, -106.5, -100.5}},
    CountryBox{"MX", {25.8, 27.5, -100.5, -97.1}},
    CountryBox{"MX", {31.3, 32.6, -117.2, -114.7}},  // Tijuana, Mexicali
    CountryBox{"BR", {-33.8, 5.3, -74.0, -34.8}},
    CountryBox{"GB", {49.9, 58.7, -8.2, 1.8}},
    CountryBox{"GB", {58.7, 60.9, -7.7, -0.7}},  // Orkney, Shetland
    CountryBox{"IE", {51.4, 55.4, -10.7, -6.0}},
    CountryBox{"FR", {42.3, 51.1, -4.8, 7.2}},
    CountryBox{"FR", {47.4, 49.2, 5.9, 7.8}},   // Lorraine, Alsace
    CountryBox{"FR", {43.5, 44.2, 6.6, 7.55}},  // Nice
    CountryBox{"FR", {41.3, 43.1, 8.5, 9.6}},   // Corsica
    CountryBox{"DE", {47.3, 55.1, 5.9, 12.1}},
    CountryBox{"DE", {50.2, 55.1, 12.1, 15.0}},  // Leipzig, Dresden, Berlin
    CountryBox{"NL", {51.3, 53.55, 3.36, 6.1}},
    CountryBox{"NL", {52.0, 53.55, 6.1, 7.23}},
    CountryBox{"NL", {50.75, 51.3, 5.6, 6.0}},  // Limburg
    CountryBox{"IT", {43.7, 47.1, 6.6, 13.9}},
    CountryBox{"IT", {42.2, 43.7, 10.0, 14.5}},
    CountryBox{"IT", {40.0, 42.2, 11.0, 18.6}},
    CountryBox{"IT", {36.6, 40.0, 12.3, 18.6}},  // the south and Sicily
    CountryBox{"IT", {38.8, 41.3, 8.1, 9.9}},    // Sardinia
    CountryBox{"ES", {36.0, 42.5, -9.3, 3.3}},
    CountryBox{"ES", {42.5, 43.8, -9.3, -1.6}},
    CountryBox{"ES", {27.6, 29.5, -18.2, -13.4}},  // the Canary Islands
    CountryBox{"PT", {36.9, 42.2, -9.6, -6.2}},
    CountryBox{"RU", {54.3, 55.3, 19.6, 22.9}},     // Kaliningrad
    CountryBox{"RU", {56.0, 82.0, 28.3, 60.0}},     // St Petersburg and the north
    CountryBox{"RU", {52.0, 56.0, 31.5, 60.0}},     // Moscow and the Volga
    CountryBox{"RU", {50.5, 52.0, 35.5, 60.0}},     // Kursk, Voronezh, Saratov
    CountryBox{"RU", {46.5, 50.5, 39.6, 47.5}},     // Rostov, Volgograd
    CountryBox{"RU", {42.0, 46.5, 36.6, 48.5}},     // the North Caucasus
    CountryBox{"RU", {56.0, 82.0, 60.0, 180.0}},    // Siberia
    CountryBox{"RU", {54.5, 56.0, 60.0, 87.0}},     // Chelyabinsk to Novosibirsk
    CountryBox{"RU", {51.5, 56.0, 82.0, 120.0}},    // Altai to Baikal
    CountryBox{"RU", {53.6, 56.0, 120.0, 134.8}},   // the upper Amur
    CountryBox{"RU", {44.0, 56.0, 134.8, 180.0}},   // Khabarovsk, Sakhalin, Kamchatka
    CountryBox{"RU", {42.3, 45.2, 131.25, 134.8}},  // Vladivostok
    CountryBox{"IN", {6.7, 30.5, 68.1, 80.3}},
    CountryBox{"IN", {6.7, 27.1, 80.3, 89.8}},
    CountryBox{"IN", {21.5, 29.5, 89.8, 97.4}},  // the north-east
    CountryBox{"IN", {30.5, 35.7, 74.6, 79.5}},  // Punjab, Kashmir, Ladakh
    CountryBox{"TH", {5.6, 20.5, 97.3, 105.7}},
    CountryBox{"VN", {20.5, 23.4, 102.1, 106.8}},
    CountryBox{"VN", {8.4, 20.5, 104.4, 109.4}},
    CountryBox{"MY", {0.85, 7.4, 99.6, 119.3}},
    CountryBox{"SG", {1.15, 1.48, 103.6, 104.1}},
    CountryBox{"ID", {-11.0, 6.1, 95.0, 141.0}},
    CountryBox{"PH", {4.6, 21.1, 116.9, 126.6}},
    CountryBox{"AU", {-43.7, -10.6, 113.1, 153.7}},
    CountryBox{"NZ", {-47.3, -34.4, 166.4, 178.6}},
    CountryBox{"AE", {22.6, 26.1, 51.6, 56.4}},
};

// All four names are empty, so principal_subdivision comes back empty for the two city states that
// use this value.
constexpr LocalNames kNoSubdivision{"", "", "", ""};
// Shenzhen and Guangzhou share this value, so both report the same province text in every
// language.
constexpr LocalNames kGuangdong{"广东省", "Guangdong", "広東省", "광둥성"};

// City boxes are tried before any country box. Each city's country_code selects its country names.
// The Hong Kong and Singapore city boxes equal their country boxes exactly, so any point in those
// countries names the city. Berlin's box (52.33–52.68, 13.08–13.77) lies inside the German box
// (50.2–55.1, 12.1–15.0), so a point outside Berlin still falls back to Germany. Tokyo: (35.68,
// 139.69) lies inside 35.5–35.9, 139.3–139.95, giving JP, Tokyo, Tokyo. Where two city boxes
// overlap, the smaller one wins.
constexpr std::array kCities{
    City{"CN",
         {"上海市", "Shanghai", "上海市", "상하이시"},
         {"上海市", "Shanghai", "上海市", "상하이"},
         {30.7, 31.9, 120.85, 122.0}},
    City{"CN",
         {"北京市", "Beijing", "北京市", "베이징시"},
         {"北京市", "Beijing", "北京市", "베이징"},
         {39.44, 41.06, 115.42, 117.51}},
    City{"CN",
         kGuangdong,
         {"深圳市", "Shenzhen", "深圳市", "선전시"},
         {22.5, 22.87, 113.75, 114.65}},
    City{"CN",
         kGuangdong,
         {"广州市", "Guangzhou", "広州市", "광저우시"},
         {22.9, 23.5, 113.15, 113.7}},
    City{"CN",
         {"浙江省", "Zhejiang", "浙江省", "저장성"},
         {"杭州市", "Hangzhou", "杭州市", "항저우시"},
         {29.9, 30.55, 119.7, 120.7}},
    City{
        "HK", kNoSubdivision, {"香港", "Hong Kong", "香港", "홍콩"}, {22.15, 22.5, 113.83, 114.44}},
    City{"TW",
         {"台北市", "Taipei", "台北市", "타이베이시"},
         {"台北市", "Taipei", "台北市", "타이베이"},
         {24.95, 25.22, 121.4, 121.7}},
    City{"JP",
         {"东京都", "Tokyo", "東京都", "도쿄도"},
         {"东京", "Tokyo", "東京", "도쿄"},
         {35.5, 35.9, 139.3, 139.95}},
    City{"JP",
         {"大阪府", "Osaka", "大阪府", "오사카부"},
         {"大阪市", "Osaka", "大阪市", "오사카시"},
         {34.55, 34.8, 135.35, 135.65}},
    City{"KR",
         {"首尔特别市", "Seoul", "ソウル特別市", "서울특별시"},
         {"首尔", "Seoul", "ソウル", "서울"},
         {37.42, 37.7, 126.76, 127.19}},
    City{"SG",
         kNoSubdivision,
         {"新加坡", "Singapore", "シンガポール", "싱가포르"},
         {1.15, 1.48, 103.6, 104.1}},
    City{"US",
         {"纽约州", "New York", "ニューヨーク州", "뉴욕주"},
         {"纽约", "New York City", "ニューヨーク", "뉴욕"},
         {40.49, 40.92, -74.26, -73.7}},
    City{"US",
         {"加利福尼亚州", "California", "カリフォルニア州", "캘리포니아주"},
         {"旧金山", "San Francisco", "サンフランシスコ", "샌프란시스코"},
         {37.7, 37.83, -122.52, -122.35}},
    City{"GB",
         {"英格兰", "England", "イングランド", "잉글랜드"},
         {"伦敦", "London", "ロンドン", "런던"},
         {51.28, 51.7, -0.51, 0.34}},
    City{"DE",
         {"柏林", "Berlin", "ベルリン州", "베를린주"},
         {"柏林", "Berlin", "ベルリン", "베를린"},
         {52.33, 52.68, 13.08, 13.77}},
};

}  // namespace

// Spans over constexpr arrays with static storage, so the rows and their string_views stay valid
// for the whole program. reverse_geocode copies the names into std::string anyway.
std::span<const Country> geo_countries() { return kCountries; }
// The overlapping country boxes are settled by area. Example: (31.0, 130.0) in Kyushu is inside
// the Japanese Honshu box (10.7 × 12.8 = 136.96) and inside China's east box (23.45 × 37.4 =
// 877.03), so Japan wins. Likewise Victoria's Canadian box (0.7 × 1.6 = 1.12) beats the western US
// box that also covers it. When areas are equal, the earlier row in this array wins.
std::span<const CountryBox> geo_country_boxes() { return kCountryBoxes; }
// Cities come from this span; a point in none of them drops to the country boxes above.
std::span<const City> geo_cities() { return kCities; }

}  // namespace lumora::api
