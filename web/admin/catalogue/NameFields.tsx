import { useState } from 'react';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { adminFetch } from '../rpc/adminFetch';
import { secondaryButtonClass } from '../ui/styles';
import { Field } from '../ui/DialogFrame';

export interface Names {
  zh: string;
  en: string;
  ja: string;
  ko: string;
}

const TARGETS = ['en', 'ja', 'ko'] as const;

/**
 * Names are short, so each language is asked once, without the retrying helpers: a target that
 * fails keeps what was typed, and only a broken connection stops the run.
 */
export async function translateNames(
  zh: string,
  onName: (target: (typeof TARGETS)[number], text: string) => void,
): Promise<void> {
  for (const target of TARGETS) {
    const response = await adminFetch('/api/admin/translate', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ text: zh, target }),
    });
    const reply = (await response.json().catch(() => ({}))) as { translated?: unknown };
    if (response.ok && typeof reply.translated === 'string' && reply.translated.trim()) {
      onName(target, reply.translated.trim());
    }
  }
}

/** The four names of a category or subcategory, with "AI translate" from the Chinese one. */
export function NameFields({ names, onChange }: { names: Names; onChange: (next: Names) => void }) {
  const t = useAdminTexts();
  const [busy, setBusy] = useState(false);
  const set = (key: keyof Names) => (value: string) => onChange({ ...names, [key]: value });

  const translate = async () => {
    const zh = names.zh.trim();
    if (!zh) {
      toast.error(t('toastSaveFail'));
      return;
    }
    setBusy(true);
    try {
      // Each answer shows as it arrives, so a later failure keeps the earlier ones.
      let filled = names;
      await translateNames(zh, (target, text) => {
        filled = { ...filled, [target]: text };
        onChange(filled);
      });
      toast.success(t('aiTransDone'));
    } catch {
      toast.error(t('aiTransFail'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="grid gap-3 sm:grid-cols-2">
      <Field label={t('nameZh')} value={names.zh} onChange={set('zh')} />
      <Field label={t('nameEn')} value={names.en} onChange={set('en')} />
      <Field
        label={t('nameJa')}
        value={names.ja}
        onChange={set('ja')}
        placeholder={t('i18nNameHint')}
      />
      <Field
        label={t('nameKo')}
        value={names.ko}
        onChange={set('ko')}
        placeholder={t('i18nNameHint')}
      />
      <div className="sm:col-span-2">
        <button
          type="button"
          className={secondaryButtonClass}
          aria-busy={busy}
          disabled={busy}
          onClick={translate}
        >
          {t('aiTransNames')}
        </button>
      </div>
    </div>
  );
}
