import { useCallback, useRef, useState } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { toast } from '../../core/toast';
import {
  failureDetail,
  hasPhotoSaving,
  mobilePlugins,
  saveQrToAlbum,
  vibrate,
} from './mobileShell';

export const LONG_PRESS_BUZZ_MS = 28;

export interface QrSaver {
  /** The shell can save and there is a locally made image to save. */
  canSave: boolean;
  saving: boolean;
  saved: boolean;
  save: () => Promise<void>;
  /** The long-press path: buzz, then save, or say why saving is impossible. */
  saveFromLongPress: () => void;
}

/** Saving the locally made payment QR into the phone's album, one save at a time. */
export function useQrSaver(image: string | null, orderId: string | undefined): QrSaver {
  const t = useTexts('pay');
  const running = useRef(false);
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const canSave = image !== null && hasPhotoSaving(mobilePlugins());

  const save = useCallback(async () => {
    if (!image || running.current) return;
    running.current = true;
    setSaving(true);
    try {
      await saveQrToAlbum(mobilePlugins(), image, orderId, navigator.userAgent);
      setSaved(true);
      toast.success(t('saveQrDone'));
    } catch (error) {
      const detail = failureDetail(error);
      toast.error(t('saveQrFail') + (detail ? t('saveQrFailDetail', { detail }) : ''));
    } finally {
      running.current = false;
      setSaving(false);
    }
  }, [image, orderId, t]);

  const saveFromLongPress = useCallback(() => {
    const plugins = mobilePlugins();
    vibrate(plugins, LONG_PRESS_BUZZ_MS);
    if (image && hasPhotoSaving(plugins)) {
      void save();
      return;
    }
    toast.error(t('saveQrFail') + (image ? '(未检测到保存插件)' : '(付款码未本地生成)'));
  }, [image, save, t]);

  return { canSave, saving, saved, save, saveFromLongPress };
}
