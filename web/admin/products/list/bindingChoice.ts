import type { AdminCategory, LogicalVariant } from '../../../core/rpc/contract/categories';
import type { AdminLanguage } from '../../i18n/AdminMessages';
import { guessPlatform } from '../rules';

/** The platform (and its only subcategory) to preselect for a title, when the catalogue has it. */
export function guessedChoice(
  title: string,
  categories: readonly AdminCategory[],
): { platform: string; subcategory: string } | null {
  const code = guessPlatform(title);
  const category = code ? categories.find((c) => c.code === code) : undefined;
  if (!category) return null;
  return {
    platform: category.code,
    subcategory: category.subcategories.length === 1 ? category.subcategories[0]!.code : '',
  };
}

/** A logical variant's name: its own label, else its primary member's title. */
export function variantDisplayName(variant: LogicalVariant, language: AdminLanguage): string {
  const own = language === 'zh' ? variant.labelZh : variant.labelEn;
  if (own && own.trim()) return own;
  const primary = variant.members[0];
  if (!primary) return `#${variant.id}`;
  return (language === 'zh' && primary.titleZh) || primary.title;
}

/** The variant select's entry: the name, with the member count when several share it. */
export function variantOptionLabel(variant: LogicalVariant, language: AdminLanguage): string {
  const name = variantDisplayName(variant, language);
  return variant.memberCount > 1 ? `${name} (×${variant.memberCount})` : name;
}
