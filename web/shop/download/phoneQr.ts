// The same QR library the payment dialog draws with, fetched only when a phone build exists;
// plain codes here, without the shop's mark, sized for a phone camera at arm's length.
const QR_OPTIONS = {
  margin: 1,
  width: 240,
  // The payment codes' dark green, so every code of the shop looks alike.
  color: { dark: '#17221d', light: '#ffffff' },
};

export type QrMaker = (text: string) => Promise<string>;

export const makePhoneQr: QrMaker = async (text) => {
  const QRCode = (await import('qrcode')).default;
  return QRCode.toDataURL(text, QR_OPTIONS);
};
