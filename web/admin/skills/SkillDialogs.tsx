import { useEffect, useId, useState } from 'react';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { toast } from '../../core/toast';
import { useAdminTexts } from '../i18n/AdminMessages';
import { TextAreaField } from '../settings/TextAreaField';
import { DialogFrame, Field } from '../ui/DialogFrame';
import { inputClass } from '../ui/styles';
import { failureText } from './skillApi';

/** Creates a skill (no slug) or edits one, after fetching its detail. */
export function SkillEditDialog(props: {
  slug: string | null;
  onClose: () => void;
  onSaved: (slug: string) => void;
}) {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  const upsert = rpc.prompts.upsertSkill.useMutation();
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [instructions, setInstructions] = useState('');
  const [loading, setLoading] = useState(props.slug !== null);
  const { slug } = props;

  useEffect(() => {
    if (slug === null) return;
    let live = true;
    utils.prompts.getSkill
      .fetch({ slug })
      .then((detail) => {
        if (!live) return;
        setName(detail.name);
        setDescription(detail.description);
        setInstructions(detail.instructions);
      })
      .catch((error: unknown) => toast.error(failureText(error, t('skillLoadFail'))))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [slug, utils, t]);

  const save = async () => {
    if (!name.trim() || !instructions.trim()) {
      toast.error(t('skillNeedFields'));
      return;
    }
    try {
      const saved = await upsert.mutateAsync({
        ...(slug ? { slug } : {}),
        name: name.trim(),
        description: description.trim(),
        instructions: instructions.trim(),
      });
      toast.success(t('skillSaved'));
      props.onSaved(saved.slug);
    } catch (error) {
      toast.error(failureText(error, t('skillSaveFail')));
    }
  };

  return (
    <DialogFrame
      title={slug ? t('skillEditTitle', { slug }) : t('skillNewTitle')}
      confirm={t('skillSaveBtn')}
      cancel={t('skillCancelBtn')}
      busy={upsert.isPending}
      disabled={loading}
      onConfirm={() => void save()}
      onClose={props.onClose}
      wide
    >
      <Field label={t('skillNameLabel')} value={name} onChange={setName} />
      <Field label={t('skillDescLabel')} value={description} onChange={setDescription} />
      <TextAreaField
        label={t('skillInstructionsLabel')}
        rows={12}
        value={instructions}
        onChange={setInstructions}
        hint={null}
      />
    </DialogFrame>
  );
}

/** Asks for the name of a new file or folder under the target folder. */
export function NameDialog(props: {
  title: string;
  label: string;
  placeholder: string;
  location: string;
  onSubmit: (name: string) => void;
  onClose: () => void;
}) {
  const t = useAdminTexts();
  const [value, setValue] = useState('');
  const id = useId();
  const submit = () => {
    if (!value.trim()) return;
    props.onClose();
    props.onSubmit(value);
  };
  return (
    <DialogFrame
      title={props.title}
      confirm={t('skillCreateBtn')}
      cancel={t('skillCancelBtn')}
      disabled={!value.trim()}
      onConfirm={submit}
      onClose={props.onClose}
    >
      <p className="text-xs text-[var(--muted)]">
        {t('skillCreateLocation')}: <span className="font-mono">{props.location}</span>
      </p>
      <label htmlFor={id} className="block text-xs font-medium text-[var(--muted)]">
        {props.label}
      </label>
      <input
        id={id}
        autoFocus
        value={value}
        placeholder={props.placeholder}
        className={inputClass}
        onChange={(event) => setValue(event.target.value)}
        onKeyDown={(event) => event.key === 'Enter' && submit()}
      />
    </DialogFrame>
  );
}
