import { useAdminTexts } from '../i18n/AdminMessages';
import { ProductEditor } from './editor/ProductEditor';

const optionClass =
  'rounded-md px-3 py-1.5 text-sm aria-checked:bg-slate-900 aria-checked:text-white ' +
  'dark:aria-checked:bg-slate-100 dark:aria-checked:text-slate-900 disabled:cursor-not-allowed ' +
  'disabled:opacity-50 focus-visible:outline-2 focus-visible:outline-[var(--accent)]';

/**
 * Adding a product. The AI wizard is not part of this build yet, so its option stays visible but
 * disabled with a plain note, and the manual form is what the tab offers.
 */
export function AddProductTab({ onSaved }: { onSaved: () => void }) {
  const t = useAdminTexts();
  return (
    <div className="space-y-4">
      <div
        role="radiogroup"
        aria-label={t('addProduct')}
        className="inline-flex gap-1 rounded-lg bg-black/5 p-1 dark:bg-white/10"
      >
        <button type="button" role="radio" aria-checked={false} disabled className={optionClass}>
          {t('addModeAi')}
        </button>
        <button type="button" role="radio" aria-checked className={optionClass}>
          {t('addModeManual')}
        </button>
      </div>
      <p className="text-xs text-[var(--muted-foreground)]">{t('addModeManualNote')}</p>
      <p className="text-xs text-amber-700 dark:text-amber-300" role="note">
        {t('addModeAiUnavailable')}
      </p>
      <ProductEditor mode="create" onSaved={onSaved} />
    </div>
  );
}
