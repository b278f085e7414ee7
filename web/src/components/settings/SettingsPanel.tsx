import { useEffect, useRef, useState } from 'react';
import { useLatest } from '../../hooks/useLatest';
import type { AppSettings } from '../../types/settings';
import { Icon } from '../shared';
import { GeneralSettings, type UpdateSetting } from './GeneralSettings';
import { LogViewer } from './LogViewer';
import { McpSettings } from './McpSettings';
import { ModelSettings } from './ModelSettings';
import { SkillSettings } from './SkillSettings';
import type { NumberFields } from './TextFields';
import {
  addProvider,
  newManualSkill,
  newMcpServer,
  removeAt,
  removeProvider,
  updateAt,
  updateProvider,
} from './settingsEdits';
import {
  NUMBER_FIELD_KEYS,
  NUMBER_FIELDS,
  readNumberField,
  type NumberFieldKey,
  type NumberText,
} from './numberFields';
import { mergeSettings } from './settingsMerge';
import { LOG_SECTION, SETTINGS_SECTIONS, type SettingsSectionKey } from './settingsSections';

export interface SettingsPanelProps {
  visible: boolean;
  settings: AppSettings;
  onSettingsChange?: (settings: AppSettings) => void;
  onClose?: () => void;
  backendPort?: number | null;
  workspacePath?: string | null;
}

export function SettingsPanel({
  visible,
  settings,
  onSettingsChange,
  onClose,
  backendPort,
  workspacePath,
}: SettingsPanelProps) {
  const [section, setSection] = useState<SettingsSectionKey>('general');
  // The working copy is taken when the dialog opens and never reset while it is open: an
  // import or a config reload meanwhile must not wipe what is being typed.
  const [draft, setDraft] = useState<AppSettings | null>(null);
  const base = useRef<AppSettings>(settings);
  // The text of each number field typed into, kept while another section is shown.
  const [typed, setTyped] = useState<Partial<Record<NumberFieldKey, NumberText>>>({});
  const pressedOnBackdrop = useRef(false);
  const latestSettings = useLatest(settings);
  const latestClose = useLatest(onClose);

  useEffect(() => {
    if (visible) {
      base.current = latestSettings.current;
      setDraft(latestSettings.current);
      setTyped({});
      setSection('general');
    } else {
      setDraft(null);
    }
  }, [visible, latestSettings]);

  // Until the user edits something the dialog follows the host (settings still loading when it
  // opened, say); from the first edit on, the copy stays as typed.
  useEffect(() => {
    if (!visible) return;
    setDraft((d) => {
      if (d !== null && d !== base.current) return d;
      base.current = settings;
      return settings;
    });
  }, [visible, settings]);

  useEffect(() => {
    if (!visible) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') latestClose.current?.();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [visible, latestClose]);

  if (!visible) return null;
  const working = draft ?? settings;
  const edit = (change: (s: AppSettings) => AppSettings) =>
    setDraft((d) => change(d ?? base.current));
  const updateSetting: UpdateSetting = (field, value) => edit((s) => ({ ...s, [field]: value }));

  const numberText = (key: NumberFieldKey): NumberText =>
    typed[key] ?? { text: String(working[key] ?? NUMBER_FIELDS[key].fallback), bad: false };
  const numberError = (key: NumberFieldKey) => {
    const reading = readNumberField(numberText(key), NUMBER_FIELDS[key]);
    return 'error' in reading ? reading.error : null;
  };
  const numbers: NumberFields = {
    text: (key) => numberText(key).text,
    error: numberError,
    input: (key, entry) => {
      setTyped((all) => ({ ...all, [key]: entry }));
      const reading = readNumberField(entry, NUMBER_FIELDS[key]);
      if ('value' in reading) updateSetting(key, reading.value);
    },
    // An accepted entry shows as stored (an emptied field as its fallback); a refused one stays.
    blur: (key) => {
      if (numberError(key)) return;
      setTyped(({ [key]: _shown, ...rest }) => rest);
    },
  };

  // A number out of its limits is never stored: the dialog stays, showing the field's message.
  const save = () => {
    const refused = NUMBER_FIELD_KEYS.find((key) => numberError(key) !== null);
    if (refused) {
      setSection(NUMBER_FIELDS[refused].section);
      return;
    }
    onSettingsChange?.(mergeSettings(base.current, working, latestSettings.current));
    onClose?.();
  };

  let content;
  switch (section) {
    case 'general':
      content = (
        <GeneralSettings settings={working} updateSetting={updateSetting} numbers={numbers} />
      );
      break;
    case 'model':
      content = (
        <ModelSettings
          settings={working}
          updateSetting={updateSetting}
          providers={working.providers}
          activeProviderId={working.activeProviderId}
          backendPort={backendPort}
          numbers={numbers}
          onAddProvider={(type) => edit((s) => addProvider(s, type))}
          onRemoveProvider={(id) => edit((s) => removeProvider(s, id))}
          onUpdateProvider={(id, changes) => edit((s) => updateProvider(s, id, changes))}
          onSetActive={(id) => edit((s) => ({ ...s, activeProviderId: id }))}
        />
      );
      break;
    case 'mcp':
      content = (
        <McpSettings
          servers={working.mcpServers}
          onAdd={() => edit((s) => ({ ...s, mcpServers: [...s.mcpServers, newMcpServer()] }))}
          onRemove={(i) => edit((s) => ({ ...s, mcpServers: removeAt(s.mcpServers, i) }))}
          onUpdate={(i, c) => edit((s) => ({ ...s, mcpServers: updateAt(s.mcpServers, i, c) }))}
        />
      );
      break;
    case 'skills':
      content = (
        <SkillSettings
          skills={working.skills}
          onAdd={() => edit((s) => ({ ...s, skills: [...s.skills, newManualSkill()] }))}
          onRemove={(i) => edit((s) => ({ ...s, skills: removeAt(s.skills, i) }))}
          onUpdate={(i, c) => edit((s) => ({ ...s, skills: updateAt(s.skills, i, c) }))}
        />
      );
      break;
    case 'logs':
      content = <LogViewer workspacePath={workspacePath} />;
      break;
  }

  return (
    <div
      className="settings-modal-overlay"
      onMouseDown={(e) => (pressedOnBackdrop.current = e.target === e.currentTarget)}
      onClick={(e) => {
        // A press that began inside the dialog (a text selection) never closes it.
        if (e.target === e.currentTarget && pressedOnBackdrop.current) onClose?.();
        pressedOnBackdrop.current = false;
      }}
    >
      <div className="settings-modal" role="dialog" aria-label="设置">
        <div className="settings-modal-header">
          <span className="settings-modal-title">设置</span>
          <button type="button" className="settings-modal-close" title="关闭" onClick={onClose}>
            <Icon name="close" size={16} />
          </button>
        </div>
        <div className="settings-modal-content">
          <div className="settings-menu">
            {[...SETTINGS_SECTIONS, LOG_SECTION].map((entry) => (
              <div
                key={entry.key}
                className={`settings-menu-item ${entry.key === section ? 'active' : ''}`}
                onClick={() => setSection(entry.key)}
              >
                <Icon name={entry.icon} size={16} />
                <span>{entry.label}</span>
              </div>
            ))}
          </div>
          <div className="settings-detail">{content}</div>
        </div>
        <div className="settings-modal-footer">
          <button type="button" className="settings-btn cancel" onClick={onClose}>
            取消
          </button>
          <button type="button" className="settings-btn save" onClick={save}>
            保存
          </button>
        </div>
      </div>
    </div>
  );
}
