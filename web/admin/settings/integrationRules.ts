// The integrations form: stored values in, what Save sends out, and the test's reply read safely.
import type {
  SupportIntegrationConfig,
  SupportIntegrationInput,
} from '../../core/rpc/contract/settings';

export type IntegrationForm = SupportIntegrationInput;

export const TELEGRAM_SECRETS = ['botToken', 'webhookSecret'] as const;
export const LARK_SECRETS = ['appSecret', 'verificationToken', 'encryptKey'] as const;

/** Texts from the stored configuration; secret fields always start empty. */
export function integrationFormOf(config?: SupportIntegrationConfig): IntegrationForm {
  const tg = config?.telegram;
  const lark = config?.lark;
  return {
    telegram: {
      botToken: '',
      supportChatId: tg?.supportChatId ?? '',
      systemChatId: tg?.systemChatId ?? '',
      orderChatId: tg?.orderChatId ?? '',
      webhookSecret: '',
    },
    lark: {
      appId: lark?.appId ?? '',
      appSecret: '',
      supportChatId: lark?.supportChatId ?? '',
      systemChatId: lark?.systemChatId ?? '',
      orderChatId: lark?.orderChatId ?? '',
      verificationToken: '',
      encryptKey: '',
      adminOpenIds: lark?.adminOpenIds ?? '',
    },
  };
}

/** The form after a save: everything kept, the secrets emptied again. */
export function withSecretsCleared(form: IntegrationForm): IntegrationForm {
  return {
    telegram: { ...form.telegram, botToken: '', webhookSecret: '' },
    lark: { ...form.lark, appSecret: '', verificationToken: '', encryptKey: '' },
  };
}

export interface ChannelResult {
  configured: boolean;
  ok: boolean;
  target?: string;
  detail?: string;
  code?: string | number | null;
}

/** One channel of the test reply, or null when the reply does not describe it. */
export function channelResult(value: unknown): ChannelResult | null {
  if (!value || typeof value !== 'object') return null;
  const raw = value as Record<string, unknown>;
  const code = raw.code;
  return {
    configured: raw.configured === true,
    ok: raw.ok === true,
    target: typeof raw.target === 'string' ? raw.target : undefined,
    detail: typeof raw.detail === 'string' ? raw.detail : undefined,
    code: typeof code === 'string' || typeof code === 'number' ? code : null,
  };
}
