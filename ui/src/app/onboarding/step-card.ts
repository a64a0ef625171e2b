import { Component, input } from '@angular/core';
import { AlertCircle, CheckCircle2, LucideAngularModule, LucideIconData } from 'lucide-angular';

/**
 * The frame of one setup step: its icon, title and badge, drawn disabled,
 * failed or complete; the step writes its body inside.
 */
@Component({
  selector: 'app-step-card',
  // The title is an input: as a host attribute it would show as a tooltip.
  host: { '[attr.title]': 'null' },
  imports: [LucideAngularModule],
  template: `
    <div class="step" [class.disabled]="disabled()" [class.complete]="complete()">
      <lucide-icon
        [img]="complete() ? icons.CheckCircle2 : failed() ? icons.AlertCircle : icon()"
        [size]="22"
        class="step-icon"
        [class.done]="complete()"
        [class.error]="!complete() && failed()"
        [class.primary]="!complete() && !failed() && primary()"
      />
      <div class="step-body">
        <h3 class="step-title">
          {{ title() }}
          @if (complete()) {
            <span class="badge">✓ {{ badge() }}</span>
          }
        </h3>
        <ng-content />
      </div>
    </div>
  `,
  styleUrl: './step-card.css',
})
export class StepCard {
  readonly title = input.required<string>();
  readonly badge = input.required<string>();
  readonly icon = input.required<LucideIconData>();
  readonly complete = input(false);
  readonly disabled = input(false);
  readonly failed = input(false);
  /** The icon in the primary colour while the step waits (else muted). */
  readonly primary = input(false);

  protected readonly icons = { AlertCircle, CheckCircle2 };
}
