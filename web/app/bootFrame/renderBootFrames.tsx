// Rendered at build time, in Node: the window's frame and the home screen's header for each
// language and title-bar style, from the very components the page renders, so that the page's
// own first frame looks the same and can take over without a flash or a shift.
import { Tooltip } from 'radix-ui';
import { renderToStaticMarkup } from 'react-dom/server';
import { MemoryRouter } from 'react-router';
import { SIDEBAR_WIDTH } from '../../core/chrome/routeRules';
import { SidebarColumn, StorefrontNav } from '../../core/chrome/Sidebar';
import { TitleBar } from '../../core/chrome/TitleBar';
import { StaticLocaleProvider } from '../../core/i18n/LocaleProvider';
import { LOCALES, type Locale } from '../../core/i18n/localeCodes';
import type { MessageTable } from '../../core/i18n/types';
import { SiteColumn } from '../../core/layout/SiteColumn';
import { PATHS } from '../../core/nav/paths';
import en from '../../locales/en';
import ja from '../../locales/ja';
import ko from '../../locales/ko';
import zh from '../../locales/zh';
import { HeroPanel } from '../../shop/home/HeroPanel';
import { HomeSection } from '../../shop/home/HomeSection';
import { bootFrameId, type TitleBarStyle } from './bootFrameIds';

const TABLES: Record<Locale, MessageTable> = { zh, en, ja, ko };

function BootFrame({ locale, titleBar }: { locale: Locale; titleBar: TitleBarStyle }) {
  return (
    <StaticLocaleProvider locale={locale} table={TABLES[locale]}>
      <MemoryRouter initialEntries={[PATHS.home]}>
        <Tooltip.Provider>
          <TitleBar isMac={titleBar === 'mac'} collapsed={false} onToggleCollapsed={() => {}} />
          <SidebarColumn
            collapsed={false}
            width={SIDEBAR_WIDTH}
            navigation={<StorefrontNav path={PATHS.home} collapsed={false} />}
          />
          <SiteColumn>
            <HomeSection>
              <HeroPanel auditMode={false} titleSettled />
            </HomeSection>
          </SiteColumn>
        </Tooltip.Provider>
      </MemoryRouter>
    </StaticLocaleProvider>
  );
}

/** Markup of every frame, by the id of the template that carries it. */
export function renderBootFrames(): Record<string, string> {
  const frames: Record<string, string> = {};
  for (const locale of LOCALES) {
    for (const titleBar of ['mac', 'other'] as const) {
      frames[bootFrameId(locale, titleBar)] = renderToStaticMarkup(
        <BootFrame locale={locale} titleBar={titleBar} />,
      );
    }
  }
  return frames;
}
