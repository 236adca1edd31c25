import { useId, useState } from 'react';
import type { Prompt, PromptLocale } from '../../core/rpc/contract/prompts';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { errorText } from '../products/errorText';
import { ConfirmDialog } from '../ui/DialogFrame';
import { inputClass, primaryButtonClass, secondaryButtonClass } from '../ui/styles';
import { PromptTranslateError, translatePrompt } from './promptApi';

const MIN_ROWS = 4;

function useFailureToast() {
  const t = useAdminTexts();
  return (error: unknown, fallback: string) => toast.error(errorText(error) || t(fallback));
}

function CardBody({ prompt, locale }: { prompt: Prompt; locale: PromptLocale }) {
  const t = useAdminTexts();
  const fail = useFailureToast();
  const utils = useRpcUtils();
  const setPrompt = rpc.prompts.setPrompt.useMutation();
  const resetPrompt = rpc.prompts.resetPrompt.useMutation();
  const isDefault = locale === 'zh' ? prompt.isDefault : prompt.isDefaultEn;
  const [text, setText] = useState(locale === 'zh' ? prompt.content : prompt.contentEn);
  const [busy, setBusy] = useState(false);
  const [confirmReset, setConfirmReset] = useState(false);
  const areaId = useId();
  const other: PromptLocale = locale === 'zh' ? 'en' : 'zh';
  const label = locale === 'zh' ? prompt.labelZh : prompt.labelEn;
  const langName = (lang: PromptLocale) => t(lang === 'zh' ? 'aiPromptLangZh' : 'aiPromptLangEn');
  const refetch = () => utils.prompts.listPrompts.invalidate();

  // Runs one action with every button held, refetching afterwards whatever happened.
  const run = async (action: () => Promise<void>) => {
    setBusy(true);
    try {
      await action();
    } finally {
      setBusy(false);
      await refetch();
    }
  };

  const nonBlank = () => {
    if (text.trim()) return true;
    toast.error(t('aiPromptEmpty'));
    return false;
  };

  const save = () =>
    nonBlank() &&
    run(async () => {
      try {
        await setPrompt.mutateAsync({ feature: prompt.feature, content: text, locale });
        toast.success(t('aiPromptSaved'));
      } catch (error) {
        fail(error, 'aiPromptSaveFail');
      }
    });

  // Saves this language, then writes the service's translation into the other one.
  const translate = () =>
    nonBlank() &&
    run(async () => {
      try {
        await setPrompt.mutateAsync({ feature: prompt.feature, content: text, locale });
      } catch (error) {
        fail(error, 'aiPromptSaveFail');
        return;
      }
      let translated: string;
      try {
        translated = await translatePrompt(text, other);
      } catch (error) {
        const reason = error instanceof PromptTranslateError ? error.message : '';
        toast.error(reason || t('aiPromptTranslateFail'));
        return;
      }
      try {
        await setPrompt.mutateAsync({
          feature: prompt.feature,
          content: translated,
          locale: other,
        });
        toast.success(t('aiPromptTranslated'));
      } catch (error) {
        fail(error, 'aiPromptSaveFail');
      }
    });

  const reset = () =>
    run(async () => {
      try {
        await resetPrompt.mutateAsync({ feature: prompt.feature, locale });
        toast.success(t('aiPromptReset'));
      } catch (error) {
        fail(error, 'aiPromptResetFail');
      }
    });

  return (
    <section
      aria-label={label}
      className="space-y-3 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4"
    >
      <header className="flex flex-wrap items-center gap-2">
        <h2 className="text-base font-semibold">
          <label htmlFor={areaId}>{label}</label>
        </h2>
        <code className="text-xs text-[var(--muted)]">{prompt.feature}</code>
        <span className="text-xs text-[var(--muted)]">
          {t('aiPromptLanguage', { lang: langName(locale) })}
        </span>
        {isDefault && (
          <span className="rounded bg-slate-200 px-1.5 text-[11px] text-slate-700 dark:bg-slate-700 dark:text-slate-200">
            {t('aiPromptDefaultBadge')}
          </span>
        )}
      </header>
      <textarea
        id={areaId}
        value={text}
        rows={Math.max(MIN_ROWS, text.split('\n').length + 1)}
        onChange={(event) => setText(event.target.value)}
        className={`${inputClass} h-auto py-2 leading-relaxed`}
      />
      <div className="flex flex-wrap gap-2">
        <button
          type="button"
          className={primaryButtonClass}
          disabled={busy}
          onClick={() => void save()}
        >
          {t('aiPromptSaveBtn')}
        </button>
        <button
          type="button"
          className={secondaryButtonClass}
          disabled={busy}
          onClick={() => void translate()}
        >
          {t('aiPromptTranslateBtn', { lang: langName(other) })}
        </button>
        {!isDefault && (
          <button
            type="button"
            className={secondaryButtonClass}
            disabled={busy}
            onClick={() => setConfirmReset(true)}
          >
            {t('aiPromptResetBtn')}
          </button>
        )}
      </div>
      {confirmReset && (
        <ConfirmDialog
          title={t('aiPromptResetConfirm', { label, lang: langName(locale) })}
          lines={[t('aiPromptResetHint')]}
          confirm={t('aiPromptResetBtn')}
          onConfirm={() => void reset()}
          onClose={() => setConfirmReset(false)}
        />
      )}
    </section>
  );
}

/**
 * One feature's system prompt in the console's language: edit, save, reset to the built-in text,
 * or translate it into the other language. Also shows the desk pet's personas.
 */
export function PromptCard({ prompt }: { prompt: Prompt }) {
  const locale: PromptLocale = useAdminLanguage();
  const isDefault = locale === 'zh' ? prompt.isDefault : prompt.isDefaultEn;
  // A new feature, language or default state starts the card afresh from the service's text.
  return (
    <CardBody
      key={`${prompt.feature}|${locale}|${String(isDefault)}`}
      prompt={prompt}
      locale={locale}
    />
  );
}
