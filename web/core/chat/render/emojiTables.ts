// The chat emoji vocabulary. Message text carries codes such as [微笑]; a code is drawn as a
// picture from the emoji image set when it has an image name, and as ordinary emoji characters
// when it has a fallback (always when the picture cannot load). Codes in neither table are text.
//
// The tables are written as whitespace-separated "code value" pairs: neither codes nor values
// contain spaces, and this keeps a table of 150-odd rows readable at a glance.

function pairs(table: string): ReadonlyMap<string, string> {
  const words = table.trim().split(/\s+/);
  if (words.length % 2 !== 0) throw new Error('emoji table: a code without a value');
  const map = new Map<string, string>();
  for (let i = 0; i < words.length; i += 2) map.set(words[i], words[i + 1]);
  return map;
}

/** Code → name of its picture in the emoji image set. */
export const EMOJI_IMAGE_NAMES = pairs(`
  微笑 smile  撇嘴 slight  色 obsessed  发呆 dull  得意 smug  流泪 cry
  害羞 shy  闭嘴 silent  睡 sleep  大哭 wail  尴尬 embarrassed  发怒 angry
  调皮 tease  呲牙 grin  惊讶 wow  难过 frown  酷 socool_v2  冷汗 sweat
  抓狂 crazy  吐 puke  偷笑 chuckle  愉快 joyful  白眼 lookdown  傲慢 irritated_v2
  困 drowsy  惊恐 terror  流汗 sweat  憨笑 lol  奋斗 fighton_v2  咒骂 scowl
  疑问 what  嘘 shhh  晕 dizzy  疯了 crazy  衰 petrified  骷髅 skull
  敲打 hammer  再见 wave  擦汗 sweat  抠鼻 nosepick  鼓掌 clap  坏笑 smirk
  哈欠 yawn  鄙视 slight  委屈 wronged  快哭了 whimper  阴险 smirk  亲亲 kiss
  吓 terror  可怜 whimper  叹气 sigh  思考 thinking  疑惑 thinking  无语 speechless
  生气 angry  翻白眼 lookdown  哇 wow  鬼脸 tongue  偷看 glance  看 glance
  哭 cry  笑 laugh  害怕 terror  生病 sick  口罩 sick  流口水 drool
  哈哈 lol  尬笑 embarrassed  笑哭 laugh  灵光一闪 statusflashofInspiration  机智 smart  捂脸 facepalm
  奸笑 smirk  旺柴 husky  doge husky  让我看看 glance  打脸 slap  做梦 sleep
  震惊 shocked  牛 bull  牛啊 bull  偷乐 chuckle  强 thumbsup_v2  弱 thumbsdown_v2
  握手 shake_v2  胜利 yeah  比耶 yeah  抱拳 salute_v2  大佬 praise  拳头 fistbump_v2
  差劲 thumbsdown_v2  比心 fingerheart_v2  击掌 highfive_v2  抱抱 hug  求抱抱 hug  拥抱 hug
  加油 fighton_v2  加油鸭 fighton_v2  努力 strive  鼓励 strive  你最棒 youarethebest  点赞 thumbsup_v2
  收到 onit  稍等 onesecond  NO no_v3  OK ok_v2  好的 ok_v2  赞 thumbsup_v2
  踩 thumbsdown_v2  飞吻 smooch  谢谢 thanks_v2  感谢 thanks_v2  厉害 praise  加一 plusone
  爱心 heart  心碎 heartbroken  玫瑰 rose  嘴唇 lips  蛋糕 cake_v2  炸弹 bomb
  菜刀 cleaver_v2  啤酒 beer  咖啡 coffee_v2  便便 poop  晚安 generalmoonrest_v2  太阳 generalsun
  礼物 gift_v3  足球 soccer_v3  干杯 beer  庆祝 party  撒花 party  烟花 fireworks_v2
  爆竹 firecracker_v3  鞭炮 firecracker_v3  红包 redpacket_v2  元宝 gold  发财 dollar  火 fire
  奖杯 trophy  篮球 basketball_v3  音乐 music_v2  熊 bear
`);

/** Code → the emoji characters drawn when there is no picture (or it failed to load). */
export const EMOJI_FALLBACKS = pairs(`
  微笑 🙂  撇嘴 😕  色 😍  发呆 😳  得意 😎  流泪 😢  害羞 ☺\uFE0F  闭嘴 🤐
  睡 😴  大哭 😭  尴尬 😅  发怒 😡  调皮 😜  呲牙 😁  惊讶 😮  难过 🙁
  酷 😎  冷汗 😰  抓狂 😫  吐 🤮  偷笑 🤭  愉快 😊  白眼 🙄  傲慢 😤
  饥饿 😋  困 😪  惊恐 😱  流汗 😓  憨笑 😄  悠闲 😌  奋斗 💪  咒骂 🤬
  疑问 ❓  嘘 🤫  晕 😵  疯了 🤯  衰 😩  骷髅 💀  敲打 😣  再见 👋
  擦汗 😓  抠鼻 😒  鼓掌 👏  糗大了 😳  坏笑 😏  左哼哼 😤  右哼哼 😤  哈欠 🥱
  鄙视 😒  委屈 🥺  快哭了 🥹  阴险 😏  亲亲 😘  吓 😨  可怜 🥺  摊手 🤷
  叹气 😮\u200D💨  苦涩 😖  裂开 🫠  嘿嘿 😏  呆 😳  思考 🤔  疑惑 🤔  无语 😑
  生气 😠  翻白眼 🙄  哇 😮  满意 😌  鬼脸 😝  偷看 👀  看 👀  哭 😭
  笑 😄  害怕 😨  生病 🤒  口罩 😷  流口水 🤤  哈哈 😄  尬笑 😬  笑哭 😂
  灵光一闪 💡  机智 🤓  嘿哈 😆  捂脸 🤦  奸笑 😏  旺柴 🐶  doge 🐶  喵喵 🐱
  吃瓜 🍉  摸鱼 🐟  让我看看 👀  打脸 🤚  可爱 🥰  做梦 😴  期待 🤩  震惊 😱
  emm 🤔  牛 🐂  牛啊 🐂  偷乐 🤭  惊喜 🤩  强 👍  弱 👎  握手 🤝
  胜利 ✌\uFE0F  比耶 ✌\uFE0F  抱拳 🙏  合十 🙏  膜拜 🙇  大佬 🙇  勾引 👈  拳头 👊
  差劲 👎  爱你 🤟  比心 🫰  击掌 🙌  抱抱 🤗  求抱抱 🤗  拥抱 🤗  加油 💪
  加油鸭 💪  努力 💪  鼓励 💪  你最棒 👍  点赞 👍  给力 💪  收到 🫡  稍等 ⏳
  NO 🙅  OK 👌  好的 👌  赞 👍  踩 👎  飞吻 😘  爱心 ❤\uFE0F  心碎 💔
  玫瑰 🌹  凋谢 🥀  鲜花 💐  送花 💐  嘴唇 💋  蛋糕 🎂  炸弹 💣  菜刀 🔪
  西瓜 🍉  啤酒 🍺  咖啡 ☕  猪头 🐷  便便 💩  月亮 🌙  晚安 🌙  太阳 ☀\uFE0F
  礼物 🎁  闪电 ⚡  足球 ⚽  干杯 🍻  庆祝 🎉  撒花 🎉  烟花 🎆  爆竹 🧨
  鞭炮 🧨  福 🧧  红包 🧧  元宝 💰  发财 🤑  拜年 🙏  666 🤙
`);

export type EmojiGroupKey = 'faces' | 'gestures' | 'objects' | 'festival';

export interface EmojiPickerGroup {
  key: EmojiGroupKey;
  label: { zh: string; en: string };
  /** The code whose picture is the tab's icon. */
  icon: string;
  codes: readonly string[];
}

const group = (
  key: EmojiGroupKey,
  zh: string,
  en: string,
  icon: string,
  codes: string,
): EmojiPickerGroup => ({ key, label: { zh, en }, icon, codes: codes.trim().split(/\s+/) });

/** The picker's tabs, in tab order. */
export const EMOJI_PICKER_GROUPS: readonly EmojiPickerGroup[] = [
  group(
    'faces',
    '表情',
    'Faces',
    '笑哭',
    `
  微笑 笑哭 偷笑 憨笑 呲牙 调皮 愉快 害羞 色 得意 机智 灵光一闪 捂脸 奸笑 酷 鬼脸 偷看
  撇嘴 白眼 傲慢 发呆 困 睡 尴尬 冷汗 抓狂 吐 晕 衰 骷髅 哈欠 嘘 抠鼻 流泪 大哭 委屈
  快哭了 难过 无语 叹气 思考 惊讶 惊恐 震惊 发怒 咒骂 生病 流口水 亲亲`,
  ),
  group(
    'gestures',
    '手势',
    'Gestures',
    '强',
    `
  强 弱 OK 握手 比耶 抱拳 拳头 比心 击掌 抱抱 加油 努力 你最棒 收到 稍等 NO 飞吻 谢谢 厉害
  加一 鼓掌 再见 打脸`,
  ),
  group(
    'objects',
    '物件',
    'Objects',
    '爱心',
    `
  旺柴 牛 熊 爱心 心碎 玫瑰 嘴唇 蛋糕 炸弹 菜刀 啤酒 便便 礼物 足球 篮球 音乐 火 奖杯`,
  ),
  group('festival', '节日', 'Festival', '庆祝', '晚安 太阳 庆祝 烟花 爆竹 红包 元宝 发财'),
];
