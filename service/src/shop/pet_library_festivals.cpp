// Holidays with their greetings, and the festival pictures.
#include <algorithm>

#include "shop/pet_library.hpp"

namespace lumora::shop {
namespace {

// The holiday table as JSON text, parsed once by builtin_holidays. Each entry's key is what
// is_holiday and set_holiday_copy match against, and what holiday_copies looks up in the stored
// copy object. The order of entries here is the order in which holiday_copies answers. A date is
// either "MM-DD" or "lunar:" followed by a key, and nothing in this file resolves lunar dates.
// Every greeting list here has three lines per language. The text must stay valid JSON, because
// parsing happens at run time on first use, not at compile time.
constexpr std::string_view kHolidays = R"json([
 {"key":"newyear","zh":"元旦","en":"New Year's Day","date":"01-01","fx":"fxNewYear","greetings":{
  "zh":["新年快乐!新的一年也请多关照~","元旦到啦,愿你今年万事顺意!","跨过新年,好运已经在路上啦"],
  "en":["Happy New Year! Glad to have you here.","A fresh year begins: may it treat you kindly!","New year, new luck: it's already on its way."]}},
 {"key":"spring","zh":"春节","en":"Spring Festival","date":"lunar:spring","fx":"fxSpring","greetings":{
  "zh":["过年好!恭喜发财,红包拿来~","春节快乐,阖家团圆!","新春大吉,龙马精神!"],
  "en":["Happy Spring Festival! Wishing you prosperity.","Happy Lunar New Year: may your family be together and well!","Good fortune and good health this spring!"]}},
 {"key":"lantern","zh":"元宵节","en":"Lantern Festival","date":"lunar:lantern","fx":"fxLantern","greetings":{
  "zh":["元宵节快乐,记得吃汤圆哦!","花灯亮起来,团团圆圆~","今晚赏灯猜谜,一起热闹!"],
  "en":["Happy Lantern Festival! Don't forget the sweet dumplings.","Lanterns are glowing: may everyone be together tonight.","Riddles, lanterns and sweet rice balls: enjoy!"]}},
 {"key":"valentine","zh":"情人节","en":"Valentine's Day","date":"02-14","fx":"fxValentine","greetings":{
  "zh":["情人节快乐,今天也要被爱包围~","送你一朵玫瑰,愿你甜甜蜜蜜!","爱要大声说出来哦"],
  "en":["Happy Valentine's Day! You deserve all the love.","A rose for you: may today be sweet!","Say it out loud today: love is worth it."]}},
 {"key":"women","zh":"妇女节","en":"Women's Day","date":"03-08","fx":"fxWomen","greetings":{
  "zh":["女神节快乐,你值得所有美好!","今天请好好宠爱自己~","愿你自由、闪耀、被温柔以待"],
  "en":["Happy Women's Day! You deserve every good thing.","Treat yourself kindly today.","Shine bright, be free, be treated gently."]}},
 {"key":"aprilfool","zh":"愚人节","en":"April Fools' Day","date":"04-01","fx":"fxAprilFool","greetings":{
  "zh":["愚人节快乐!小心脚下的香蕉皮~","今天我说的话,你可要想清楚再信哦","被整蛊了吗?哈哈哈"],
  "en":["Happy April Fools' Day! Mind the banana peel.","Think twice before believing me today.","Got pranked yet? Hehe."]}},
 {"key":"labor","zh":"劳动节","en":"Labor Day","date":"05-01","fx":"fxLabor","greetings":{
  "zh":["劳动节快乐,辛苦啦!","假期愉快,好好休息一下吧~","致敬每一位努力的你"],
  "en":["Happy Labor Day! You've earned a rest.","Enjoy the holiday and recharge.","Here's to everyone who works hard."]}},
 {"key":"love520","zh":"520","en":"520 Love Day","date":"05-20","fx":"fxLove520","greetings":{
  "zh":["520 快乐,把爱说出口吧!","今天适合告白哦~","我爱你,就像老鼠爱大米"],
  "en":["Happy 520! Say those words today.","A perfect day for a confession.","Sending you a heart-shaped hello."]}},
 {"key":"children","zh":"儿童节","en":"Children's Day","date":"06-01","fx":"fxChildren","greetings":{
  "zh":["儿童节快乐,永远保持童心!","今天大家都是小朋友~","糖果和气球都给你准备好啦"],
  "en":["Happy Children's Day! Stay young at heart.","Today everyone gets to be a kid.","Balloons and candy are ready for you."]}},
 {"key":"duanwu","zh":"端午节","en":"Dragon Boat Festival","date":"lunar:duanwu","fx":"fxDuanwu","greetings":{
  "zh":["端午安康,记得吃粽子!","甜粽还是咸粽?今天不吵架~","龙舟竞渡,端午安康"],
  "en":["Happy Dragon Boat Festival! Enjoy a zongzi.","Sweet or savoury zongzi? No arguing today.","Wishing you health this Dragon Boat Festival."]}},
 {"key":"qixi","zh":"七夕","en":"Qixi Festival","date":"lunar:qixi","fx":"fxQixi","greetings":{
  "zh":["七夕快乐,愿有情人终成眷属~","鹊桥相会,今天也要甜甜的","星河灿烂,愿你被爱"],
  "en":["Happy Qixi! May lovers find each other.","The magpie bridge is up: have a sweet day.","Under the stars, may you be loved."]}},
 {"key":"midautumn","zh":"中秋节","en":"Mid-Autumn Festival","date":"lunar:midautumn","fx":"fxMidAutumn","greetings":{
  "zh":["中秋快乐,月圆人团圆!","今晚的月亮特别圆,记得抬头看看~","月饼吃了吗?五仁还是豆沙?"],
  "en":["Happy Mid-Autumn Festival! Full moon, full hearts.","Look up tonight: the moon is at its roundest.","Had a mooncake yet?"]}},
 {"key":"national","zh":"国庆节","en":"National Day","date":"10-01","fx":"fxNational","greetings":{
  "zh":["国庆快乐!","长假愉快,出去走走吧~","祝祖国繁荣昌盛"],
  "en":["Happy National Day!","Enjoy the long holiday.","Wishing the country peace and prosperity."]}},
 {"key":"halloween","zh":"万圣节","en":"Halloween","date":"10-31","fx":"fxHalloween","greetings":{
  "zh":["万圣节快乐!不给糖就捣蛋~","小心南瓜灯后面有东西哦","今晚的幽灵都很友好"],
  "en":["Happy Halloween! Trick or treat?","Careful, something's behind that pumpkin.","Tonight's ghosts are friendly ones."]}},
 {"key":"christmaseve","zh":"平安夜","en":"Christmas Eve","date":"12-24","fx":"fxChristmasEve","greetings":{
  "zh":["平安夜快乐,平平安安!","记得吃个苹果哦~","今晚挂好袜子,等圣诞老人"],
  "en":["Merry Christmas Eve! Stay safe and warm.","Hang your stocking tonight.","Peace and quiet to you this evening."]}},
 {"key":"christmas","zh":"圣诞节","en":"Christmas","date":"12-25","fx":"fxChristmas","greetings":{
  "zh":["圣诞快乐!","礼物拆了吗?","愿你的圣诞温暖又闪亮~"],
  "en":["Merry Christmas!","Opened your presents yet?","May your Christmas be warm and bright."]}}
])json";

// Holds views of string literals, so the sprite table can be constexpr and need no allocation or
// start-up work.
struct Sprite {
    std::string_view key, zh, en;
};

// The order here is the order festival_sprites returns. is_sprite scans this array directly.
// Nothing checks that keys are distinct: a repeated key would appear twice in festival_sprites and
// would still match once in is_sprite.
constexpr Sprite kSprites[] = {
    {"moon", "圆月", "Full moon"},
    {"mooncake", "月饼", "Mooncake"},
    {"rabbit", "玉兔", "Jade rabbit"},
    {"lantern", "灯笼", "Lantern"},
    {"fu", "福字", "Fu character"},
    {"hongbao", "红包", "Red packet"},
    {"zongzi", "粽子", "Zongzi"},
    {"dragonboat", "龙舟", "Dragon boat"},
    {"pumpkin", "南瓜灯", "Pumpkin"},
    {"ghost", "幽灵", "Ghost"},
    {"rose", "玫瑰", "Rose"},
    {"tangyuan", "汤圆", "Tangyuan"},
    {"balloon", "气球", "Balloon"},
    {"bat", "蝙蝠", "Bat"},
    {"tree", "圣诞树", "Christmas tree"},
    {"gift", "礼物", "Gift"},
    {"bell", "铃铛", "Bell"},
    {"flag", "旗帜", "Flag"},
    {"champagne", "香槟", "Champagne"},
    {"jester", "小丑帽", "Jester"},
    {"gear", "齿轮", "Gear"},
    {"hammer", "锤子", "Hammer"},
    {"firecracker", "鞭炮", "Firecracker"},
    {"couplet", "春联", "Couplet"},
    {"knot", "中国结", "Chinese knot"},
    {"flowerbunch", "花束", "Flower bunch"},
    {"magpiebridge", "鹊桥", "Magpie bridge"},
    {"hardhat", "安全帽", "Hard hat"},
    {"pinwheel", "风车", "Pinwheel"},
    {"teddybear", "泰迪熊", "Teddy bear"},
    {"lollipop", "棒棒糖", "Lollipop"},
    {"mugwort", "艾草", "Mugwort"},
    {"witchhat", "女巫帽", "Witch hat"},
    {"spider", "蜘蛛", "Spider"},
    {"reindeer", "驯鹿", "Reindeer"},
    {"santa", "圣诞老人", "Santa"},
    {"stocking", "圣诞袜", "Stocking"},
    {"ingot", "元宝", "Gold ingot"},
    {"lion", "醒狮", "Lion dance"},
    {"dumpling", "饺子", "Dumpling"},
    {"sachet", "香囊", "Sachet"},
    {"dove", "和平鸽", "Dove"},
    {"candy", "糖果", "Candy"},
    {"skull", "骷髅", "Skull"},
    {"snowman", "雪人", "Snowman"},
    {"candycane", "拐杖糖", "Candy cane"},
    {"chocolate", "巧克力", "Chocolate"},
    {"ring", "戒指", "Ring"},
    {"lipstick", "口红", "Lipstick"},
    {"clock", "时钟", "Clock"},
    {"partypopper", "礼花筒", "Party popper"},
    {"blocks", "积木", "Blocks"},
    {"wrench", "扳手", "Wrench"},
    {"partyhat", "派对帽", "Party hat"},
    {"santahat", "圣诞帽", "Santa hat"},
    {"umbrella", "雨伞", "Umbrella"},
    {"scarf", "围巾", "Scarf"},
    {"sunglasses", "墨镜", "Sunglasses"},
    {"firework", "烟花", "Firework"},
    {"dragon", "龙", "Dragon"},
    {"fish", "年年有鱼", "Fish"},
    {"perfume", "香水", "Perfume"},
    {"highheel", "高跟鞋", "High heel"},
    {"magpie", "喜鹊", "Magpie"},
    {"osmanthus", "桂花", "Osmanthus"},
    {"bananapeel", "香蕉皮", "Banana peel"},
};

}  // namespace

// A function-local static, so the text is parsed on the first call only, and that initialisation
// is thread-safe. If json::parse throws, the exception reaches the caller and the static stays
// uninitialised, so the next call parses again. Later calls return the same object by reference.
const nlohmann::json& builtin_holidays() {
    static const nlohmann::json holidays = nlohmann::json::parse(kHolidays);
    return holidays;
}

// Built once from kSprites by an immediately invoked lambda, so that callers get a JSON array of
// {key, zh, en} objects in table order. Each later call returns the same cached array.
const nlohmann::json& festival_sprites() {
    static const nlohmann::json sprites = [] {
        nlohmann::json out = nlohmann::json::array();
        for (const Sprite& s : kSprites) {
            out.push_back({{"key", s.key}, {"zh", s.zh}, {"en", s.en}});
        }
        return out;
    }();
    return sprites;
}

// A linear scan of the parsed holiday table. Calling it triggers the parse on first use. The match
// is exact and case-sensitive, so "NewYear" is not a holiday but "newyear" is. at("key") would
// throw for an entry without a key, but every entry in kHolidays has one.
bool is_holiday(std::string_view key) {
    const nlohmann::json& holidays = builtin_holidays();
    return std::any_of(holidays.begin(), holidays.end(),
                       [&](const nlohmann::json& h) { return h.at("key") == key; });
}

// Compares against kSprites itself, not festival_sprites, so a check never builds the JSON array.
// The match is exact and case-sensitive: "moon" is a sprite and "Moon" is not.
bool is_sprite(std::string_view key) {
    return std::any_of(std::begin(kSprites), std::end(kSprites),
                       [&](const Sprite& s) { return s.key == key; });
}

}  // namespace lumora::shop
