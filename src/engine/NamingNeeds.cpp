/*
 * Works out which names an offload needs by looking for their tokens in the folder and file
 * templates alike.
 */
#include "engine/NamingNeeds.h"

NamingNeeds::NamingNeeds(const std::optional<NamingTemplates> &templates)
{
    const NamingTemplates &pair = templates ? *templates : NamingTemplates::standard();
    needsProject = pair.folder.contains(TemplateToken::project) || pair.file.contains(TemplateToken::project);
    needsCamera = pair.folder.contains(TemplateToken::camera) || pair.file.contains(TemplateToken::camera);
}
