import type { TimeValue } from './common';
import { mutation, query } from './define';

/** Prompts are edited in Chinese and English only. */
export type PromptLocale = 'zh' | 'en';

export interface Prompt {
  feature: string;
  /** "pet" for desk-pet personas. */
  group: string;
  labelZh: string;
  labelEn: string;
  content: string;
  contentEn: string;
  /** The language's text is the built-in default. */
  isDefault: boolean;
  isDefaultEn: boolean;
}

export interface SkillSummary {
  slug: string;
  name: string;
}

export type SkillFile =
  | { path: string; type: 'text'; content: string }
  | { path: string; type: 'binary'; url: string; mime: string; size: number };

export interface SkillDetail extends SkillSummary {
  description: string;
  /** Body of "SKILL.md". */
  instructions: string;
  updatedAt: TimeValue;
  files: SkillFile[];
}

export type UpsertSkillInput =
  | { slug?: string; name: string; description: string; instructions: string }
  | { name: string; description: string; files: SkillFile[] };

export const prompts = {
  listPrompts: query<void, Prompt[]>(),
  setPrompt: mutation<{ feature: string; content: string; locale: PromptLocale }, unknown>(),
  resetPrompt: mutation<{ feature: string; locale: PromptLocale }, unknown>(),
  listSkills: query<void, SkillSummary[]>(),
  getSkill: query<{ slug: string }, SkillDetail>(),
  upsertSkill: mutation<UpsertSkillInput, { slug: string }>(),
  deleteSkill: mutation<{ slug: string }, unknown>(),
  /** `text` is a SKILL.md whose front matter names the skill. */
  importSkill: mutation<{ text: string }, { slug: string }>(),
  saveSkillFiles: mutation<
    { slug: string; name: string; description: string; files: SkillFile[] },
    unknown
  >(),
};
