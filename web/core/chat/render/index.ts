// Drawing chat messages: shared by the storefront's chat widget and the console's support desk.
export { ChatImage, type ChatImageProps } from './ChatImage';
export { ChatText, type ChatTextProps } from './ChatText';
export {
  chatImageSrc,
  cleanChatText,
  emojiForCode,
  emojiImageUrl,
  insertEmojiCode,
  splitChatText,
  type ChatTextPart,
  type EmojiPart,
} from './chatText';
export { formatChatTime } from './chatTime';
export { EmojiGlyph, type EmojiGlyphProps } from './EmojiGlyph';
export { EmojiPicker, type EmojiPickerProps } from './EmojiPicker';
export {
  EMOJI_FALLBACKS,
  EMOJI_IMAGE_NAMES,
  EMOJI_PICKER_GROUPS,
  type EmojiGroupKey,
  type EmojiPickerGroup,
} from './emojiTables';
export { ImagePreview, type ImagePreviewProps } from './ImagePreview';
export { MessageBubble, type MessageBubbleProps } from './MessageBubble';
