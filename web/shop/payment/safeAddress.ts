// A payment link or image address comes from the service, but we still only ever open, draw or
// encode the kinds we expect: web addresses and WeChat's own scheme. Anything else is dropped
// without a word rather than handed to the web view.
const WEB = /^https?:\/\/[^\s]+$/i;
const WECHAT = /^weixin:[^\s]+$/i;

export function isWebAddress(text: string | null | undefined): text is string {
  return typeof text === 'string' && WEB.test(text);
}

/** A payment link that may be opened or turned into a QR code. */
export function isPayLink(text: string | null | undefined): text is string {
  return isWebAddress(text) || (typeof text === 'string' && WECHAT.test(text));
}
