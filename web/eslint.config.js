import js from '@eslint/js';
import globals from 'globals';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

// Imports flow one way: shop/ and admin/ build on core/, never on each other, and core/ builds on
// neither. Only the composition root in app/ sees all three, and it reaches the console only
// through a lazy import, which keeps the console chunk and the storefront apart.
const ADMIN = { regex: '(^|/)admin(/|$)', message: 'The storefront never imports the console.' };
const SHOP = { regex: '(^|/)shop(/|$)', message: 'The console never imports the storefront.' };

export default tseslint.config(
  { ignores: ['dist', 'node_modules', 'public'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs['recommended-latest'].rules,
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }],
    },
  },
  {
    files: [
      'scripts/**',
      'build/**',
      '*.config.{js,ts}',
      'tests/e2e/**/*.{js,mjs}',
      'tests/vectors/**',
    ],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    files: ['shop/**'],
    rules: { 'no-restricted-imports': ['error', { patterns: [ADMIN] }] },
  },
  {
    files: ['admin/**'],
    rules: { 'no-restricted-imports': ['error', { patterns: [SHOP] }] },
  },
  {
    files: ['core/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            { ...ADMIN, message: 'core/ is below the console; hand pieces in as slots.' },
            { ...SHOP, message: 'core/ is below the storefront; hand pieces in as slots.' },
          ],
        },
      ],
    },
  },
  {
    // Static imports only: the console arrives through import(), which this rule does not see.
    files: ['app/**'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [{ ...ADMIN, message: 'The console is loaded lazily: use import().' }],
        },
      ],
    },
  },
);
