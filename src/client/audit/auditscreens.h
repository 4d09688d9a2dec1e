#pragma once

class ScreenRegistry;

// Registers the audit trail's screen ("审计记录").
void registerAuditScreens(ScreenRegistry &registry);
