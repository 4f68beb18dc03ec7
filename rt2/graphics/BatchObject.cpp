/*
 * Ties each batch object to its GLBatch: creation registers it under an id, and destruction first
 * lets go of the held WebGL object, then gives the id back, both through the owner it keeps alive.
 */
#include "rt2/graphics/BatchObject.h"

#include "rt2/base/MainThread.h"
#include "rt2/graphics/GLBatch.h"
#include "rt2/graphics/GLBatchBindings.h"

namespace vorel {

ObjectRef<BatchObject> BatchObject::create(GLBatch& owner)
{
    VOREL_ASSERT_MAIN_THREAD();
    ObjectRef<BatchObject> object(Adopt, new BatchObject(owner));
    object->m_id = owner.addObject(*object);
    return object;
}

BatchObject::BatchObject(GLBatch& owner)
    : m_owner(&owner)
{
}

BatchObject::~BatchObject()
{
    release();
    if (m_id != noId)
        m_owner->removeObject(m_id);
}

void BatchObject::release()
{
    // The owner is told before the reset, while the reference it receives is still valid.
    if (m_object)
        m_owner->objectReleased(*this, *m_object);
    m_object.reset();
}

void BatchObject::createScriptObject(JSContextRef ctx)
{
    VOREL_ASSERT_MAIN_THREAD();
    bindNewScriptObject(ctx, batchObjectScriptClass(), this);
}

} // namespace vorel
