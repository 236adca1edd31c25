import {
  Apple,
  Camera,
  CircleUserRound,
  Clapperboard,
  Cloud,
  Gamepad2,
  LayoutGrid,
  Mail,
  MessageCircle,
  MessageSquareMore,
  Music,
  Music2,
  Pin,
  Play,
  Send,
  Sparkles,
  Star,
  Tv,
  Ghost,
  type LucideIcon,
} from 'lucide-react';
import type { ProductIconName } from './productIcons';

/** How one icon is drawn: a line glyph, or a short word mark, in the platform's colour. */
export type IconArt =
  | { glyph: LucideIcon; color: string }
  | {
      mark: string;
      color: string;
      /** Marks of several letters are set a little smaller. */ scale?: number;
    };

// `currentColor` follows the text colour, so black marks stay readable in the dark theme.
export const ICON_ART: Record<ProductIconName, IconArt> = {
  instagram: { glyph: Camera, color: '#e1306c' },
  telegram: { glyph: Send, color: '#229ed9' },
  twitter: { mark: '𝕏', color: 'currentColor' },
  tiktok: { glyph: Music2, color: '#fe2c55' },
  facebook: { mark: 'f', color: '#1877f2' },
  gmail: { glyph: Mail, color: '#ea4335' },
  reddit: { glyph: MessageCircle, color: '#ff4500' },
  linkedin: { mark: 'in', color: '#0a66c2', scale: 0.8 },
  vk: { mark: 'VK', color: '#0077ff', scale: 0.75 },
  discord: { glyph: MessageSquareMore, color: '#5865f2' },
  steam: { mark: 'S', color: '#1b74b5' },
  gamepad: { glyph: Gamepad2, color: '#7c3aed' },
  envelope: { glyph: Mail, color: '#0ea5e9' },
  snapchat: { glyph: Ghost, color: '#eab308' },
  twitch: { glyph: Tv, color: '#9146ff' },
  pinterest: { glyph: Pin, color: '#e60023' },
  quora: { mark: 'Q', color: '#b92b27' },
  yelp: { glyph: Star, color: '#d32323' },
  odnoklassniki: { mark: 'OK', color: '#f7931e', scale: 0.75 },
  iqiyi: { mark: '爱', color: '#00a806' },
  'tencent-video': { glyph: Clapperboard, color: '#ff7a00' },
  'netease-music': { glyph: Music, color: '#e60026' },
  'baidu-pan': { glyph: Cloud, color: '#2932e1' },
  zhihu: { mark: '知', color: '#0066ff' },
  chatgpt: { glyph: Sparkles, color: '#10a37f' },
  microsoft: { glyph: LayoutGrid, color: '#00a4ef' },
  apple: { glyph: Apple, color: 'currentColor' },
  youtube: { glyph: Play, color: '#ff0000' },
};

/** Anything the table does not know is drawn as a person. */
export const GENERIC_ART: IconArt = { glyph: CircleUserRound, color: 'currentColor' };
