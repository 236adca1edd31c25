import { ArrowDown, Zap } from 'lucide-react';
import { useTexts, type Texts } from '../../core/i18n/LocaleProvider';
import { AuroraBackdrop } from '../common/AuroraBackdrop';
import { HeroTitle } from './HeroTitle';

const STEP_COUNT = 4;

/** The four "how it works" steps, kept as a list in the tables (older tables key them 0 to 3). */
export function stepTexts(t: Texts): string[] {
  const raw = t.raw('steps');
  if (Array.isArray(raw)) return raw.slice(0, STEP_COUNT).map(String);
  return Array.from({ length: STEP_COUNT }, (_, index) => t(`steps.${index}`));
}

/**
 * The catalogue's welcome: what the shop sells and how buying works. `titleSettled` draws the
 * title as it looks once its entrance is over (the boot document's frame has no animation);
 * `decorate` runs the backdrop's glows and the title's sheen, which the home screen holds back
 * until its catalogue is shown.
 */
export function HeroPanel({
  auditMode,
  titleSettled,
  decorate = true,
}: {
  auditMode: boolean;
  titleSettled?: boolean;
  decorate?: boolean;
}) {
  const t = useTexts('home');
  const steps = stepTexts(t);
  return (
    <section className="relative isolate overflow-hidden rounded-3xl bg-[#0c1a14] px-6 py-8 text-white shadow-lg sm:px-10 sm:py-10">
      <AuroraBackdrop active={decorate} />
      <div className="flex flex-col gap-8 lg:flex-row lg:items-center lg:justify-between">
        <div className="flex max-w-2xl flex-col gap-4">
          <span className="inline-flex w-fit items-center gap-1.5 rounded-full border border-white/20 bg-white/10 px-3 py-1 text-xs font-medium">
            <Zap aria-hidden size={13} className="text-amber-300" />
            {t(auditMode ? 'auditBadge' : 'badge')}
          </span>
          <HeroTitle
            title={t(auditMode ? 'auditTitle' : 'title')}
            settledAtStart={titleSettled}
            sheen={decorate}
          />
          <p className="text-sm leading-relaxed text-white/80 sm:text-base">
            {t(auditMode ? 'auditDescription' : 'description')}
          </p>
        </div>
        <div className="shrink-0 rounded-2xl border border-white/15 bg-black/25 p-4 backdrop-blur-sm lg:w-56">
          <h2 className="mb-3 text-sm font-semibold text-amber-200">{t('stepsTitle')}</h2>
          <ol className="flex flex-col items-start gap-1">
            {steps.map((step, index) => (
              <li key={index} className="flex flex-col items-start gap-1">
                {index > 0 && <ArrowDown aria-hidden size={14} className="ml-1.5 text-white/50" />}
                <span className="flex items-center gap-2 text-sm">
                  <span
                    aria-hidden
                    className="flex size-6 items-center justify-center rounded-full bg-amber-400 text-xs font-bold text-slate-950"
                  >
                    {index + 1}
                  </span>
                  {step}
                </span>
              </li>
            ))}
          </ol>
        </div>
      </div>
    </section>
  );
}
