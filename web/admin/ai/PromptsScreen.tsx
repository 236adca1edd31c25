import { rpc } from '../../core/rpc/hooks';
import { useAdminTexts } from '../i18n/AdminMessages';
import { ImgTransCard } from './ImgTransCard';
import { PromptCard } from './PromptCard';

/** The "ai-prompts" panel: image translation, then every feature's prompt but the pet personas. */
export default function PromptsScreen() {
  const t = useAdminTexts();
  const prompts = rpc.prompts.listPrompts.useQuery();
  return (
    <div className="space-y-4">
      <header>
        <h1 className="text-xl font-semibold">{t('aiPromptsTitle')}</h1>
        <p className="text-sm text-[var(--muted)]">{t('aiPromptsHint')}</p>
      </header>
      <ImgTransCard />
      {prompts.data ? (
        prompts.data
          .filter((prompt) => prompt.group !== 'pet')
          .map((prompt) => <PromptCard key={prompt.feature} prompt={prompt} />)
      ) : prompts.isError ? (
        <p role="alert" className="text-sm text-orange-700 dark:text-orange-400">
          {t('settingsFail')}
        </p>
      ) : (
        <div aria-busy="true" className="space-y-3">
          {[0, 1, 2].map((at) => (
            <div key={at} className="h-40 animate-pulse rounded-xl bg-black/5 dark:bg-white/10" />
          ))}
        </div>
      )}
    </div>
  );
}
