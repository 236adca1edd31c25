import { useState } from 'react';
import { toast } from '../../../core/toast';
import { translateText, translateToEnglish } from '../../catalogue/translate';
import { useAdminTexts } from '../../i18n/AdminMessages';
import { errorText } from '../errorText';
import { translateAll, type Segment, type TranslatedFrom } from './segments';

interface RunArgs {
  title: string;
  segments: Segment[];
  from: TranslatedFrom;
  onTitleEn: (text: string) => void;
  onSegments: (segments: Segment[]) => void;
}

/** Share of the body stage shown in the button: the title counts as the first step. */
export function bodyPercent(done: number, total: number): number {
  return Math.round(((1 + done) / (1 + total)) * 100);
}

/** Translates the title and then every segment again, showing the stage in the button. */
export function useFullTranslate() {
  const t = useAdminTexts();
  const [stage, setStage] = useState<string | null>(null);

  async function run({ title, segments, from, onTitleEn, onSegments }: RunArgs) {
    if (stage !== null) return;
    if (title.trim() === '') {
      toast.error(t('validateTitle'));
      return;
    }
    try {
      setStage(`${t('translateStageTitle')} 6%`);
      onTitleEn(await translateText(title.trim(), 'en'));
      const result = await translateAll(segments, from, {
        translate: translateToEnglish,
        force: true,
        onProgress: (done, total) =>
          setStage(`${t('translateStageBody', { done, total })} ${bodyPercent(done, total)}%`),
      });
      onSegments(result.segments);
      toast.success(t('toastTranslateSuccess'));
    } catch (error) {
      toast.error(errorText(error) || t('toastTranslateFail'));
    } finally {
      setStage(null);
    }
  }

  return { run, stage, running: stage !== null };
}
