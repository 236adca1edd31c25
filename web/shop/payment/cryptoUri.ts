// Wallet apps read a payment link from the QR only for coins that have one; for everything else
// (the USDT and USDC token codes among them) the bare address is what a wallet understands.
const SCHEMES: Record<string, string> = {
  btc: 'bitcoin',
  bitcoin: 'bitcoin',
  ltc: 'litecoin',
  litecoin: 'litecoin',
  bch: 'bitcoincash',
  bitcoincash: 'bitcoincash',
  doge: 'dogecoin',
  dogecoin: 'dogecoin',
  dash: 'dash',
  zec: 'zcash',
  zcash: 'zcash',
  sol: 'solana',
  solana: 'solana',
};

// Chains that take an EIP-681 link, by the shop's currency code.
const EVM_CHAIN_IDS: Record<string, number> = {
  eth: 1,
  bnb: 56,
  bnbbsc: 56,
  matic: 137,
  pol: 137,
  avax: 43114,
  ftm: 250,
  cro: 25,
};

const DECIMAL = /^(\d+)(?:\.(\d*))?$/;
const WEI_DIGITS = 18;

/** A decimal amount as a whole count of 10^-18 units, or null when it is not plain decimal text. */
export function toWei(amount: string): string | null {
  const match = DECIMAL.exec(amount);
  if (!match) return null;
  const fraction = (match[2] ?? '').padEnd(WEI_DIGITS, '0').slice(0, WEI_DIGITS);
  return (match[1] + fraction).replace(/^0+/, '') || '0';
}

/** The text a wallet should find in the payment QR. */
export function buildCryptoPaymentUri(
  currency: string,
  address: string,
  amount?: string | null,
): string {
  const value = amount?.trim();
  if (!value) return address;
  const code = currency.trim().toLowerCase();

  const scheme = SCHEMES[code];
  if (scheme) return `${scheme}:${address}?amount=${value}`;

  const chainId = EVM_CHAIN_IDS[code];
  if (chainId !== undefined) {
    const wei = toWei(value);
    if (wei === null) return address;
    const chain = chainId === 1 ? '' : `@${chainId}`;
    return `ethereum:${address}${chain}?value=${wei}`;
  }
  return address;
}

// Addresses are letters, digits and a few separators; anything else would smuggle extra members
// into the payment link, so such an address gets no QR at all.
const PLAIN_ADDRESS = /^[A-Za-z0-9:._-]+$/;

/** The payment text for the dialog's QR, or null when there is nothing safe to encode. */
export function cryptoQrText(
  info: { currency: string; address: string; amount: number } | null,
): string | null {
  if (!info || !PLAIN_ADDRESS.test(info.address)) return null;
  // The amount is sent as the service gave it; an exponent form is left out of links on purpose.
  const amount = Number.isFinite(info.amount) && info.amount > 0 ? String(info.amount) : undefined;
  return buildCryptoPaymentUri(info.currency, info.address, amount);
}
