import { useState, type ReactNode } from 'react';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { readReply } from '../products/errorText';
import { adminFetch } from '../rpc/adminFetch';
import { Field } from '../ui/DialogFrame';
import { primaryButtonClass, secondaryButtonClass } from '../ui/styles';
import { TextAreaField } from './TextAreaField';
import {
  channelResult,
  integrationFormOf,
  withSecretsCleared,
  type ChannelResult,
  type IntegrationForm,
} from './integrationRules';

type Channel = keyof IntegrationForm;

function Badge({ on }: { on: boolean }) {
  const t = useAdminTexts();
  return (
    <span
      className={
        'rounded-full px-2 py-0.5 text-xs font-medium ' +
        (on
          ? 'bg-emerald-100 text-emerald-800 dark:bg-emerald-900 dark:text-emerald-200'
          : 'bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-200')
      }
    >
      {on ? t('supportImConfigured') : t('supportImNotConfigured')}
    </span>
  );
}

function ResultLine({ name, result }: { name: string; result: ChannelResult }) {
  const t = useAdminTexts();
  const verdict = !result.configured
    ? t('supportImTestSkipped')
    : result.ok
      ? t('supportImTestOk')
      : t('supportImTestFail');
  const parts = [`${name}: ${verdict}`];
  if (result.configured && result.target) {
    parts.push(
      t(result.target === 'system' ? 'supportImTestTargetSystem' : 'supportImTestTargetSupport'),
    );
  }
  if (result.configured && !result.ok) {
    const code = result.code != null && result.code !== '' ? ` (code=${result.code})` : '';
    parts.push(t('supportImTestReason', { detail: result.detail ?? '' }) + code);
  }
  return <li>{parts.join(' · ')}</li>;
}

/** The "support-integration" panel: Telegram and Lark hand-off settings and their test. */
export default function SupportIntegrationScreen() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const config = rpc.settings.getSupportIntegrationConfig.useQuery();
  const save = rpc.settings.setSupportIntegrationConfig.useMutation();
  const [typed, setTyped] = useState<IntegrationForm | null>(null);
  const form = typed ?? integrationFormOf(config.data);
  const [testing, setTesting] = useState(false);
  const [results, setResults] = useState<Array<[string, ChannelResult]> | null>(null);

  const set =
    <C extends Channel>(channel: C, field: keyof IntegrationForm[C]) =>
    (value: string) =>
      setTyped({ ...form, [channel]: { ...form[channel], [field]: value } });

  // Secret inputs stay empty; the placeholder says whether one is stored and how it ends.
  const secretHolder = (tail: string | undefined) =>
    tail ? t('supportImSecretSet', { tail }) : t('supportImSecretEmpty');
  const secret = <C extends Channel>(
    channel: C,
    field: keyof IntegrationForm[C],
    label: string,
  ) => {
    const stored = config.data?.[channel] as Record<string, unknown> | undefined;
    const tail = stored?.[field as string];
    return (
      <Field
        label={t(label)}
        type="password"
        value={form[channel][field] as string}
        placeholder={secretHolder(typeof tail === 'string' ? tail : undefined)}
        onChange={set(channel, field)}
      />
    );
  };
  const text = <C extends Channel>(
    channel: C,
    field: keyof IntegrationForm[C],
    label: string,
    placeholder: string,
  ) => (
    <Field
      label={t(label)}
      value={form[channel][field] as string}
      placeholder={placeholder}
      onChange={set(channel, field)}
    />
  );

  const submit = async () => {
    try {
      await save.mutateAsync(form);
      setTyped(withSecretsCleared(form));
      await utils.settings.getSupportIntegrationConfig.invalidate();
      toast.success(t('supportImSaved'));
    } catch {
      toast.error(t('supportImSaveFail'));
    }
  };

  const test = async () => {
    setTesting(true);
    try {
      const response = await adminFetch('/api/admin/support-im-test', { method: 'POST' });
      if (!response.ok) throw new Error(String(response.status));
      const reply = await readReply(response);
      const lines: Array<[string, ChannelResult]> = [];
      const lark = channelResult(reply.lark);
      const telegram = channelResult(reply.telegram);
      if (lark) lines.push([t('supportImLark'), lark]);
      if (telegram) lines.push([t('supportImTelegram'), telegram]);
      setResults(lines);
    } catch {
      toast.error(t('supportImTestReqFail'));
    } finally {
      setTesting(false);
    }
  };

  const block = (title: string, desc: string, on: boolean, fields: ReactNode) => (
    <section
      aria-label={title}
      className="space-y-3 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-4"
    >
      <div className="flex items-center gap-2">
        <h2 className="text-base font-semibold">{title}</h2>
        <Badge on={on} />
      </div>
      <p className="text-xs text-[var(--muted)]">{desc}</p>
      <div className="grid gap-3 md:grid-cols-2">{fields}</div>
    </section>
  );

  return (
    <div className="space-y-4">
      <header>
        <h1 className="text-xl font-semibold">{t('supportImTitle')}</h1>
        <p className="text-sm text-[var(--muted)]">{t('supportImCardDesc')}</p>
        <p className="mt-1 text-xs text-[var(--muted)]">{t('supportImHint')}</p>
      </header>
      {block(
        t('supportImTelegram'),
        t('supportImTelegramDesc'),
        config.data?.telegram?.configured ?? false,
        <>
          {secret('telegram', 'botToken', 'supportImTgToken')}
          {text('telegram', 'supportChatId', 'supportImTgChatId', '-1001234567890')}
          {text('telegram', 'systemChatId', 'supportImTgSystemChatId', '-1009876543210')}
          {text('telegram', 'orderChatId', 'supportImTgOrderChatId', '-1005555555555')}
          {secret('telegram', 'webhookSecret', 'supportImTgWebhookSecret')}
        </>,
      )}
      {block(
        t('supportImLark'),
        t('supportImLarkDesc'),
        config.data?.lark?.configured ?? false,
        <>
          {text('lark', 'appId', 'supportImLarkAppId', 'cli_xxxxxxxx')}
          {secret('lark', 'appSecret', 'supportImLarkAppSecret')}
          {text('lark', 'supportChatId', 'supportImLarkChatId', 'oc_xxxxxxxx')}
          {text('lark', 'systemChatId', 'supportImLarkSystemChatId', 'oc_yyyyyyyy')}
          {text('lark', 'orderChatId', 'supportImLarkOrderChatId', 'oc_zzzzzzzz')}
          {secret('lark', 'verificationToken', 'supportImLarkVerifyToken')}
          {secret('lark', 'encryptKey', 'supportImLarkEncryptKey')}
          <TextAreaField
            className="md:col-span-2"
            label={t('supportImLarkAdminOpenIds')}
            rows={3}
            value={form.lark.adminOpenIds}
            placeholder={t('supportImLarkAdminOpenIdsPlaceholder')}
            onChange={set('lark', 'adminOpenIds')}
            hint={
              <p className="text-xs text-[var(--muted)]">{t('supportImLarkAdminOpenIdsHint')}</p>
            }
          />
        </>,
      )}
      <div className="flex flex-wrap items-center gap-3">
        <button
          type="button"
          className={primaryButtonClass}
          disabled={save.isPending}
          onClick={() => void submit()}
        >
          {t('supportImSaveBtn')}
        </button>
        <button
          type="button"
          className={secondaryButtonClass}
          disabled={testing}
          aria-busy={testing || undefined}
          onClick={() => void test()}
        >
          {t('supportImTestBtn')}
        </button>
      </div>
      {results && (
        <ul role="status" className="space-y-1 text-sm">
          {results.map(([name, result]) => (
            <ResultLine key={name} name={name} result={result} />
          ))}
        </ul>
      )}
    </div>
  );
}
