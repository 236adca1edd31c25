import { Dialog, Tabs } from 'radix-ui';
import { useState } from 'react';
import { SafeMarkdown } from '../../../core/markdown/SafeMarkdown';
import { toast } from '../../../core/toast';
import { translateToEnglish } from '../../catalogue/translate';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { secondaryButtonClass } from '../../ui/styles';
import { dialogContentClass } from '../../ui/DialogFrame';
import { tabListClass, tabTriggerClass } from '../ui';
import { deriveContent, translateAll, type Segment, type TranslatedFrom } from './segments';

interface Props {
  segments: Segment[];
  from: TranslatedFrom;
  onSegments: (segments: Segment[]) => void;
  onClose: () => void;
}

/** The description as buyers will read it; the English tab brings the English up to date first. */
export function PreviewDialog({ segments, from, onSegments, onClose }: Props) {
  const t = useAdminTexts();
  const [tab, setTab] = useState('zh');
  const [syncing, setSyncing] = useState(false);
  const { content, contentEn } = deriveContent(segments);

  async function choose(next: string) {
    setTab(next);
    if (next !== 'en') return;
    setSyncing(true);
    try {
      const result = await translateAll(segments, from, { translate: translateToEnglish });
      onSegments(result.segments);
    } catch {
      toast.error(t('segAutoSyncEnFail'));
    } finally {
      setSyncing(false);
    }
  }

  const rendered = (text: string, empty: string) =>
    text ? (
      <SafeMarkdown markdown={text} className="prose max-w-none text-sm dark:prose-invert" />
    ) : (
      <p className="text-sm text-[var(--muted-foreground)]">{empty}</p>
    );

  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-[80] bg-black/50" />
        <Dialog.Content
          aria-describedby={undefined}
          className={`${dialogContentClass} w-[min(96vw,760px)]`}
        >
          <Dialog.Title className="text-base font-semibold">{t('preview')}</Dialog.Title>
          <Tabs.Root value={tab} onValueChange={(next) => void choose(next)} className="mt-3">
            <Tabs.List className={tabListClass} aria-label={t('preview')}>
              <Tabs.Trigger value="zh" className={tabTriggerClass}>
                {t('previewZh')}
              </Tabs.Trigger>
              <Tabs.Trigger value="en" className={tabTriggerClass}>
                {t('previewEn')}
              </Tabs.Trigger>
            </Tabs.List>
            <Tabs.Content value="zh" className="mt-3">
              {rendered(content, t('segNoContent'))}
            </Tabs.Content>
            <Tabs.Content value="en" className="mt-3">
              {syncing ? (
                <p className="animate-pulse text-sm" role="status">
                  {t('previewEnSyncing')}
                </p>
              ) : (
                rendered(contentEn, t('previewEnEmpty'))
              )}
            </Tabs.Content>
          </Tabs.Root>
          <div className="mt-5 flex justify-end">
            <Dialog.Close className={secondaryButtonClass}>{t('previewClose')}</Dialog.Close>
          </div>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
