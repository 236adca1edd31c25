import type { Prompt } from '../../core/rpc/contract/prompts';
import { useAdminLanguage } from '../i18n/AdminMessages';

/** Stand-in until the prompt editor's card lands: shows the prompt's label only. */
export function PromptCard({ prompt }: { prompt: Prompt }) {
  const language = useAdminLanguage();
  return <div className="text-sm">{language === 'en' ? prompt.labelEn : prompt.labelZh}</div>;
}
