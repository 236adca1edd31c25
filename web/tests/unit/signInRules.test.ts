import { describe, expect, it } from 'vitest';
import { isValidEmail } from '../../core/session/email';
import { isSignInEmail, mailLocale } from '../../shop/account/signInRules';

describe('sign-in rules', () => {
  it.each<[string, boolean]>([
    ['a@b.c', true],
    ['first.last+tag@mail.example.com', true],
    ['a@b', false],
    ['@b.c', false],
    ['a@.c', false],
    ['a@b.', false],
    ['a b@c.d', false],
    ['a@b@c.d', false],
    [' a@b.c', false],
  ])('the sign-in check takes %j: %s', (email, ok) => {
    expect(isSignInEmail(email)).toBe(ok);
  });

  it('is looser than the order form: a one-letter ending passes here only', () => {
    expect([isSignInEmail('a@b.c'), isValidEmail('a@b.c')]).toEqual([true, false]);
  });

  it('mails in the page language where the service has texts for it, else in Chinese', () => {
    expect(['zh', 'en', 'ja', 'ko', 'fr'].map(mailLocale)).toEqual(['zh', 'en', 'ja', 'ko', 'zh']);
  });
});
