import { query } from './define';

/** A crypto currency the shop accepts. */
export interface PayOption {
  /** Currency code, sent back as `payCurrency`. */
  value: string;
  label: string;
  /** May be empty. */
  network: string;
  /** Smallest order total in US dollars accepted for this currency. */
  minUsd: number;
  logoUrl?: string | null;
}

export const nowpayments = {
  payOptions: query<void, PayOption[]>(),
};
