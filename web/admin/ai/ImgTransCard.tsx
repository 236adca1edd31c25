import { useEffect, useState } from 'react';
import { toast } from '../../core/toast';
import { LabelledSelect } from '../catalogue/dialogs/Facts';
import { useAdminTexts } from '../i18n/AdminMessages';
import { readReply, replyError } from '../products/errorText';
import { adminFetch } from '../rpc/adminFetch';
import { Field, Toggle } from '../ui/DialogFrame';
import { primaryButtonClass } from '../ui/styles';

/** The image-translation record; the key never comes back, only whether one is stored. */
export interface ImgTransSettings {
  enabled: boolean;
  region: 'intl' | 'cn';
  detectModel: string;
  editModel: string;
  dryRun: boolean;
  hasKey: boolean;
  keyMask: string;
}

const PATH = '/api/admin/imgtrans';

function settingsOf(reply: Record<string, unknown>): ImgTransSettings | null {
  const { enabled, region, detectModel, editModel, dryRun, hasKey, keyMask } = reply;
  if (typeof enabled !== 'boolean' || typeof detectModel !== 'string') return null;
  if (typeof editModel !== 'string' || typeof dryRun !== 'boolean') return null;
  return {
    enabled,
    region: region === 'cn' ? 'cn' : 'intl',
    detectModel,
    editModel,
    dryRun,
    hasKey: hasKey === true,
    keyMask: typeof keyMask === 'string' ? keyMask : '',
  };
}

async function load(): Promise<ImgTransSettings | null> {
  try {
    const response = await adminFetch(PATH);
    return response.ok ? settingsOf(await readReply(response)) : null;
  } catch {
    return null;
  }
}

/** Image translation settings; shown once they arrive, hidden when they cannot be read. */
export function ImgTransCard() {
  const t = useAdminTexts();
  const [form, setForm] = useState<ImgTransSettings | null>(null);
  const [apiKey, setApiKey] = useState('');
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    let live = true;
    void load().then((settings) => live && setForm(settings));
    return () => {
      live = false;
    };
  }, []);

  if (!form) return null;
  const patch = (change: Partial<ImgTransSettings>) => setForm({ ...form, ...change });

  const save = async () => {
    setSaving(true);
    const key = apiKey.trim();
    const { enabled, region, detectModel, editModel, dryRun } = form;
    try {
      const response = await adminFetch(PATH, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({
          enabled,
          region,
          detectModel,
          editModel,
          dryRun,
          ...(key ? { apiKey: key } : {}),
        }),
      });
      const reply = await readReply(response);
      const saved = response.ok ? settingsOf(reply) : null;
      if (!saved) {
        toast.error(replyError(reply) || t('imgTransSaveFail'));
        return;
      }
      setForm(saved);
      setApiKey('');
      toast.success(t('imgTransSaved'));
    } catch {
      toast.error(t('imgTransSaveFail'));
    } finally {
      setSaving(false);
    }
  };

  return (
    <section
      aria-label={t('imgTransTitle')}
      className="space-y-3 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4 text-sm"
    >
      <div>
        <h2 className="text-base font-semibold">{t('imgTransTitle')}</h2>
        <p className="text-xs text-[var(--muted)]">{t('imgTransHint')}</p>
      </div>
      <Toggle
        label={t('imgTransEnabled')}
        checked={form.enabled}
        onChange={(enabled) => patch({ enabled })}
      />
      <div className="grid gap-3 md:grid-cols-2">
        <Field
          label={t('imgTransApiKey')}
          type="password"
          value={apiKey}
          placeholder={
            form.hasKey
              ? `${t('imgTransApiKeyConfigured')}${form.keyMask}`
              : t('imgTransApiKeyPlaceholder')
          }
          onChange={setApiKey}
        />
        <LabelledSelect
          label={t('imgTransRegion')}
          value={form.region}
          onChange={(region) => patch({ region: region === 'cn' ? 'cn' : 'intl' })}
        >
          <option value="intl">{t('imgTransRegionIntl')}</option>
          <option value="cn">{t('imgTransRegionCn')}</option>
        </LabelledSelect>
        <Field
          label={t('imgTransDetectModel')}
          value={form.detectModel}
          onChange={(detectModel) => patch({ detectModel })}
        />
        <Field
          label={t('imgTransEditModel')}
          value={form.editModel}
          onChange={(editModel) => patch({ editModel })}
        />
      </div>
      <Toggle
        label={t('imgTransDryRun')}
        checked={form.dryRun}
        onChange={(dryRun) => patch({ dryRun })}
      />
      <div>
        <button
          type="button"
          className={primaryButtonClass}
          disabled={saving}
          onClick={() => void save()}
        >
          {t('imgTransSaveBtn')}
        </button>
      </div>
    </section>
  );
}
