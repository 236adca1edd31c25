import { Moon, Sun } from 'lucide-react';
import { useLocale } from '../i18n/LocaleProvider';
import { useTheme } from '../theme/ThemeProvider';
import { Hint } from './Hint';
import { sidebarControlClass } from './sidebarStyles';
import { nextThemeMode, themeButtonTexts } from './themeCycle';

/** Cycles the theme; the face shows "auto" or the theme actually in force. */
export function ThemeButton() {
  const { theme, resolvedTheme, setTheme } = useTheme();
  const { locale } = useLocale();
  // Before the theme provider has mounted nothing is fixed yet: that is automatic.
  const mode = theme ?? 'system';
  const texts = themeButtonTexts(mode, locale);
  return (
    <Hint label={texts.tooltip} side="top">
      <button
        type="button"
        aria-label={texts.label}
        onClick={() => setTheme(nextThemeMode(mode))}
        className={`${sidebarControlClass} shrink-0 justify-center`}
      >
        {mode === 'system' ? (
          // Drawn from an attribute so the button's name stays the action it performs; the
          // face is a picture of the current mode, like the sun and moon icons.
          <span
            aria-hidden
            data-face={texts.auto}
            className="text-xs font-medium after:content-[attr(data-face)]"
          />
        ) : resolvedTheme === 'dark' ? (
          <Moon aria-hidden size={16} />
        ) : (
          <Sun aria-hidden size={16} />
        )}
      </button>
    </Hint>
  );
}
